// The dialog's controls as a C++ table, expanded from the same list the
// resource script is built from.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "dialog/DialogTemplate.h"

namespace quorvel::dialog {

enum class StyleSet { GROUP, LABEL, FIELD, NOTE, RESULT, CONTACT, EXIT };

struct ControlSpec {
    int id;
    StyleSet set;
    std::string_view windowClass;
    std::uint32_t style;
    int x, y, width, height;
    std::string_view text;
};

inline constexpr ControlSpec kControls[] = {
#define DIALOG_CONTROL(id, set, x, y, w, h, text) \
    {id, StyleSet::set, DIALOG_##set##_CLASS, DIALOG_##set##_STYLE, x, y, w, h, text},
#include "dialog/DialogControls.def"
};

inline constexpr std::size_t kControlCount = std::size(kControls);

constexpr const ControlSpec* FindControl(int id) {
    for (const ControlSpec& control : kControls)
        if (control.id == id) return &control;
    return nullptr;
}

// The label that names an edit field: the control just before it in the
// template.
constexpr const ControlSpec* LabelFor(int fieldId) {
    for (std::size_t i = 1; i < kControlCount; ++i)
        if (kControls[i].id == fieldId && kControls[i - 1].set == StyleSet::LABEL) return &kControls[i - 1];
    return nullptr;
}

constexpr std::optional<std::string_view> LabelTextFor(int fieldId) {
    if (const ControlSpec* label = LabelFor(fieldId)) return label->text;
    return std::nullopt;
}

}  // namespace quorvel::dialog
