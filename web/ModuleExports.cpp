// What the page calls: the change dispatch and the start-up fill of one
// calculator over the page's fields, and the dialog's table, from which the
// page builds its controls. Texts are returned as NUL-terminated UTF-8.
#include <array>
#include <cstddef>
#include <string>

#include "core/Calculator.h"
#include "core/Fields.h"
#include "dialog/DialogTemplate.h"
#include "web/PageFieldWindow.h"

#define QUORVEL_EXPORT(name) extern "C" __attribute__((export_name(name)))

namespace {

quorvel::web::CPageFieldWindow g_window;
quorvel::CCalculator g_calculator{g_window};

struct PageControl {
    int id;
    const char* styleSet;
    int x, y, width, height;
    const char* text;
};

constexpr PageControl kPageControls[] = {
#define DIALOG_CONTROL(id, set, x, y, width, height, text) {id, #set, x, y, width, height, text},
#include "dialog/DialogControls.def"
};
constexpr int kPageControlCount = static_cast<int>(std::size(kPageControls));

// A control by its place in the template; any other index reads as an empty
// control, so no call from the page reaches outside the table.
const PageControl& ControlAt(int index) {
    static constexpr PageControl kNone{0, "", 0, 0, 0, 0, ""};
    return index >= 0 && index < kPageControlCount ? kPageControls[index] : kNone;
}

}  // namespace

QUORVEL_EXPORT("quorvel_fill_opening_figures") void QuorvelFillOpeningFigures() {
    g_calculator.FillOpeningFigures();
}

QUORVEL_EXPORT("quorvel_field_changed") void QuorvelFieldChanged(int id) { g_calculator.OnFieldChange(id); }

QUORVEL_EXPORT("quorvel_caption") const char* QuorvelCaption() { return DIALOG_CAPTION; }
QUORVEL_EXPORT("quorvel_failure_text") const char* QuorvelFailureText() { return DIALOG_HANDLER_FAILED_TEXT; }
QUORVEL_EXPORT("quorvel_dialog_width") int QuorvelDialogWidth() { return DIALOG_WIDTH; }
QUORVEL_EXPORT("quorvel_dialog_height") int QuorvelDialogHeight() { return DIALOG_HEIGHT; }

QUORVEL_EXPORT("quorvel_control_count") int QuorvelControlCount() { return kPageControlCount; }
QUORVEL_EXPORT("quorvel_control_id") int QuorvelControlId(int index) { return ControlAt(index).id; }
QUORVEL_EXPORT("quorvel_control_style_set") const char* QuorvelControlStyleSet(int index) {
    return ControlAt(index).styleSet;
}
QUORVEL_EXPORT("quorvel_control_x") int QuorvelControlX(int index) { return ControlAt(index).x; }
QUORVEL_EXPORT("quorvel_control_y") int QuorvelControlY(int index) { return ControlAt(index).y; }
QUORVEL_EXPORT("quorvel_control_width") int QuorvelControlWidth(int index) { return ControlAt(index).width; }
QUORVEL_EXPORT("quorvel_control_height") int QuorvelControlHeight(int index) { return ControlAt(index).height; }
QUORVEL_EXPORT("quorvel_control_text") const char* QuorvelControlText(int index) { return ControlAt(index).text; }

// The field's short name (frames, fps, ..., bytes), or "" for any other id.
QUORVEL_EXPORT("quorvel_field_key") const char* QuorvelFieldKey(int id) {
    static const auto kKeys = [] {
        std::array<std::string, quorvel::kFields.size()> keys;
        for (std::size_t i = 0; i < keys.size(); ++i) keys[i] = quorvel::kFields[i].key;
        return keys;
    }();
    const auto index = quorvel::FieldIndex(id);
    return index ? kKeys[*index].c_str() : "";
}
