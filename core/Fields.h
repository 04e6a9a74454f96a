// The ten fields in dialog order, with the short names by which the command
// line, its JSON output and the shared test data know them.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "core/FieldIds.h"
#include "core/RecalcKind.h"

namespace quorvel {

struct FieldInfo {
    int id;
    std::string_view key;
};

inline constexpr std::array<FieldInfo, 10> kFields{{
    {IDC_FRAMES, "frames"},
    {IDC_FPS, "fps"},
    {IDC_MINUTES, "minutes"},
    {IDC_SECONDS, "seconds"},
    {IDC_AUDIO_KBYTE, "audio_kbyte"},
    {IDC_AUDIO_KBIT, "audio_kbit"},
    {IDC_VIDEO_KBIT, "video"},
    {IDC_GAIN, "gain"},
    {IDC_DISKSPACE, "disk"},
    {IDC_BYTES, "bytes"},
}};

// The ten texts of a calculator's fields, in kFields order: what the command
// line prints and what every host's tests compare.
using FieldTexts = std::array<std::string, kFields.size()>;

// The same texts as views, as a reader of the figures takes them.
using FieldTextViews = std::array<std::string_view, kFields.size()>;

inline FieldTextViews ViewsOf(const FieldTexts& texts) {
    FieldTextViews views;
    for (std::size_t i = 0; i < texts.size(); ++i) views[i] = texts[i];
    return views;
}

// The start-up fill: five writes, in this order. The frame rate goes first so
// that the frames write already finds it; every other field gets its text from
// the recalculations these writes set off.
struct OpeningFigure {
    int id;
    std::string_view text;
};

inline constexpr std::array<OpeningFigure, 5> kOpeningFigures{{
    {IDC_FPS, "25"},
    {IDC_FRAMES, "150000"},
    {IDC_AUDIO_KBIT, "120"},
    {IDC_GAIN, "0"},
    {IDC_VIDEO_KBIT, "910"},
}};

struct FieldBinding {
    int id;
    RecalcKind kind;
};

inline constexpr std::array<FieldBinding, 9> kFieldBindings{{
#define FIELD_BINDING(id, kind) {id, kind},
#include "core/FieldBindings.def"
}};

namespace detail {

// The field identifiers span a small range: look-ups index a table derived
// from kFields instead of searching it, since every read and write of a
// recalculation looks one up.
constexpr int kLowestFieldId = [] {
    int lowest = kFields[0].id;
    for (const FieldInfo& field : kFields) lowest = field.id < lowest ? field.id : lowest;
    return lowest;
}();
constexpr int kHighestFieldId = [] {
    int highest = kFields[0].id;
    for (const FieldInfo& field : kFields) highest = field.id > highest ? field.id : highest;
    return highest;
}();
constexpr auto kFieldIndexById = [] {
    std::array<signed char, kHighestFieldId - kLowestFieldId + 1> table{};
    table.fill(-1);
    for (std::size_t i = 0; i < kFields.size(); ++i)
        table[static_cast<std::size_t>(kFields[i].id - kLowestFieldId)] = static_cast<signed char>(i);
    return table;
}();

}  // namespace detail

// Position of a field in kFields, or nothing for any other identifier.
constexpr std::optional<std::size_t> FieldIndex(int id) {
    if (id < detail::kLowestFieldId || id > detail::kHighestFieldId) return std::nullopt;
    const signed char index = detail::kFieldIndexById[static_cast<std::size_t>(id - detail::kLowestFieldId)];
    if (index < 0) return std::nullopt;
    return static_cast<std::size_t>(index);
}

constexpr std::optional<int> FieldIdForKey(std::string_view key) {
    for (const FieldInfo& field : kFields)
        if (field.key == key) return field.id;
    return std::nullopt;
}

// The byte-count label is the one field that raises no change event.
constexpr bool IsEditField(int id) { return id != IDC_BYTES && FieldIndex(id).has_value(); }

constexpr std::optional<RecalcKind> KindForField(int id) {
    for (const FieldBinding& binding : kFieldBindings)
        if (binding.id == id) return binding.kind;
    return std::nullopt;
}

}  // namespace quorvel
