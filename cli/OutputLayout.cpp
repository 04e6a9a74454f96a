#include "cli/OutputLayout.h"

#include "core/JsonText.h"

#include "dialog/DialogControls.h"

#include "cli/CommandLine.h"

namespace quorvel::cli {

namespace {

constexpr std::size_t kFirstLabelWidth = 20;
constexpr std::size_t kFirstValueWidth = 13;
constexpr std::size_t kSecondLabelWidth = 15;
constexpr std::size_t kMinimumGap = 2;  // a long first value still stands apart

// Pads with spaces to width bytes; a longer text stays whole.
void AppendPadded(std::string& out, std::string_view text, std::size_t width) {
    out += text;
    if (text.size() < width) out.append(width - text.size(), ' ');
}

void AppendFirstValue(std::string& out, std::string_view value) {
    if (value.size() + kMinimumGap > kFirstValueWidth) {
        out += value;
        out.append(kMinimumGap, ' ');
    } else {
        AppendPadded(out, value, kFirstValueWidth);
    }
}

}  // namespace

std::string FormatTable(const FieldTexts& texts) {
    std::string out;
    for (std::size_t first = 0; first + 1 < kFields.size(); first += 2) {
        const std::size_t second = first + 1;
        AppendPadded(out, dialog::LabelTextFor(kFields[first].id).value_or(""), kFirstLabelWidth);
        AppendFirstValue(out, texts[first]);
        if (const auto label = dialog::LabelTextFor(kFields[second].id))
            AppendPadded(out, *label, kSecondLabelWidth);
        out += texts[second];
        out += '\n';
    }
    return out;
}

std::string FormatJson(const FieldTexts& texts, std::string_view moreMembers) {
    std::string out = "{";
    for (std::size_t i = 0; i < kFields.size(); ++i) {
        if (i > 0) out += ',';
        AppendJsonString(out, kFields[i].key, JsonEscaping::UTF8_CHECKED);
        out += ':';
        AppendJsonString(out, texts[i], JsonEscaping::UTF8_CHECKED);
    }
    if (!moreMembers.empty()) {
        out += ',';
        out += moreMembers;
    }
    out += "}\n";
    return out;
}

std::string HelpText() {
    constexpr std::size_t kOptionWidth = 24;
    std::string out =
        "Usage: quorvel-cli [--json] [FIELD-OPTION TEXT | FIT-OPTION]...\n"
        "Plans a video conversion: starts from the opening figures, applies each\n"
        "field option in the order given as one change of that field's whole text,\n"
        "recalculating after each, and prints all ten fields.\n"
        "\n"
        "Field options (TEXT is the next argument, even when it starts with '-',\n"
        "or follows '='):\n";
    for (const FieldInfo& field : kFields) {
        if (!IsEditField(field.id)) continue;
        out += "  ";
        AppendPadded(out, FieldOptionName(field.id) + " TEXT", kOptionWidth);
        std::string_view label = dialog::LabelTextFor(field.id).value_or("");
        if (label.ends_with(':')) label.remove_suffix(1);
        out += label;
        out += '\n';
    }
    out +=
        "\n"
        "Fit options (any of them adds the fit block after the fields):\n"
        "  --target SIZE           the fit's own target: MB as the dialog's, or a number\n"
        "                          with B, KiB, MiB, GiB, kB, MB or GB (default: the\n"
        "                          dialog's disk space)\n"
        "  --container NAME        mp4, mkv, webm or avi (default: OUTPUT's extension,\n"
        "                          else mp4)\n"
        "  --margin PERCENT        the share of the target kept free, 0 to 50; default 1\n"
        "  --ffmpeg INPUT OUTPUT   print the two ffmpeg passes that make OUTPUT\n"
        "  --probe FILE            FILE's frame rate and frame count, read by ffprobe,\n"
        "                          as two edits, the frame rate first\n"
        "\n"
        "Other options:\n"
        "  --json                  print one JSON object instead of the table\n"
        "  -h, --help              print this help and exit\n"
        "  --version               print the version and exit\n"
        "\n"
        "Exit status: 0 on success, 1 if the output cannot be written or --probe\n"
        "fails, 2 on a usage error.\n";
    return out;
}

}  // namespace quorvel::cli
