// Writes the page's data block: the dialog's table, the field keys, which
// field each label names and the texts the page shows, as one JSON object
// that the page reads once when it starts. Built from the same tables as
// every host, and run at build time under Node's WASI:
//   quorvel_page_data OUTPUT.json
#include <cstdio>
#include <string>
#include <string_view>

#include "core/Fields.h"
#include "dialog/DialogControls.h"
#include "dialog/DialogGeometry.h"
#include "dialog/DialogTemplate.h"

namespace {

using quorvel::dialog::ControlSpec;
using quorvel::dialog::StyleSet;

// Where a field's visible label alone does not say what the field is, the
// name a screen reader gives it: the seconds' label continues the minutes'
// row ("and (sec):").
struct AccessibleName {
    int id;
    std::string_view name;
};
constexpr AccessibleName kAccessibleNames[] = {{IDC_SECONDS, "Clip length (sec)"}};

std::string_view AccessibleNameOf(int id) {
    for (const AccessibleName& entry : kAccessibleNames)
        if (entry.id == id) return entry.name;
    return {};
}

std::string_view StyleSetName(StyleSet set) {
    switch (set) {
        case StyleSet::GROUP: return "GROUP";
        case StyleSet::LABEL: return "LABEL";
        case StyleSet::FIELD: return "FIELD";
        case StyleSet::NOTE: return "NOTE";
        case StyleSet::RESULT: return "RESULT";
        case StyleSet::CONTACT: return "CONTACT";
        case StyleSet::EXIT: return "EXIT";
    }
    return "";
}

std::string_view KeyOf(int fieldId) {
    const auto index = quorvel::FieldIndex(fieldId);
    return index ? quorvel::kFields[*index].key : std::string_view{};
}

// A JSON string that is also safe inside a <script> element: "<", ">" and
// "&" are escaped too, so no text can end the element or open a comment.
void AppendString(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (byte < 0x20 || c == '<' || c == '>' || c == '&') {
            out += "\\u00";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        } else {
            out += c;
        }
    }
    out += '"';
}

void AppendMember(std::string& out, std::string_view name, std::string_view text) {
    out += ',';
    AppendString(out, name);
    out += ':';
    AppendString(out, text);
}

void AppendMember(std::string& out, std::string_view name, int number) {
    out += ',';
    AppendString(out, name);
    out += ':';
    out += std::to_string(number);
}

void AppendControl(std::string& out, const ControlSpec& control) {
    out += "{\"id\":";
    out += std::to_string(control.id);
    AppendMember(out, "set", StyleSetName(control.set));
    AppendMember(out, "x", control.x);
    AppendMember(out, "y", control.y);
    AppendMember(out, "width", control.width);
    AppendMember(out, "height", control.height);
    AppendMember(out, "text", control.text);
    if (const std::string_view key = KeyOf(control.id); !key.empty()) {
        AppendMember(out, "key", key);
        out += ",\"editable\":";
        out += quorvel::IsEditField(control.id) ? "true" : "false";
        if (const std::string_view name = AccessibleNameOf(control.id); !name.empty())
            AppendMember(out, "accessibleName", name);
    }
    if (control.set == StyleSet::LABEL) {
        for (const quorvel::FieldInfo& field : quorvel::kFields)
            if (quorvel::dialog::LabelFor(field.id) == &control) AppendMember(out, "names", field.key);
    }
    out += '}';
}

std::string PageData() {
    std::string out = "{\"dialog\":{\"width\":";
    out += std::to_string(DIALOG_WIDTH);
    AppendMember(out, "height", DIALOG_HEIGHT);
    out += '}';
    AppendMember(out, "caption", DIALOG_CAPTION);
    AppendMember(out, "failureText", DIALOG_HANDLER_FAILED_TEXT);
    AppendMember(out, "baseUnitLetters", quorvel::dialog::kBaseUnitLetters);
    out += ",\"controls\":[";
    for (const ControlSpec& control : quorvel::dialog::kControls) {
        if (&control != quorvel::dialog::kControls) out += ',';
        out += "\n";
        AppendControl(out, control);
    }
    out += "]}\n";
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: quorvel_page_data OUTPUT.json\n", stderr);
        return 2;
    }
    const std::string data = PageData();
    std::FILE* file = std::fopen(argv[1], "wb");
    if (!file) {
        std::perror(argv[1]);
        return 1;
    }
    const bool written = std::fwrite(data.data(), 1, data.size(), file) == data.size();
    if (std::fclose(file) != 0 || !written) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
