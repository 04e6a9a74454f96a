#include "cli/OutputLayout.h"

#include <algorithm>

#include "core/JsonText.h"

#include "dialog/DialogControls.h"

#include "cli/CommandLineOptions.h"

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

constexpr std::size_t kHelpIndent = 2;
constexpr std::size_t kHelpTextColumn = 26;  // where every line of an option's help starts
constexpr std::size_t kHelpLineWidth = 79;

// "  -h, --help              print this help and exit": the help wrapped at
// word ends, each line starting at the same column (after one space, where
// the option itself reaches it).
void AppendHelpEntry(std::string& out, const CommandLineOption& option) {
    std::string spelling = option.shortName ? *option.shortName + ", " + option.name : option.name;
    for (const std::string& value : option.valueNames) spelling += " " + value;
    out.append(kHelpIndent, ' ');
    out += spelling;
    std::size_t column = kHelpIndent + spelling.size();
    std::string_view rest = option.help;
    while (!rest.empty()) {
        const std::string_view word = rest.substr(0, rest.find(' '));
        rest.remove_prefix(std::min(rest.size(), word.size() + 1));
        if (column >= kHelpTextColumn && column + 1 + word.size() > kHelpLineWidth) {
            out += '\n';
            column = 0;
        }
        if (column < kHelpTextColumn) {
            out.append(kHelpTextColumn - column, ' ');
        } else {
            out += ' ';
            ++column;
        }
        out += word;
        column = std::max(column, kHelpTextColumn) + word.size();
    }
    out += '\n';
}

void AppendHelpGroup(std::string& out, OptionGroup group) {
    for (const CommandLineOption& option : CommandLineOptions())
        if (option.group == group) AppendHelpEntry(out, option);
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
    std::string out =
        "Usage: quorvel-cli [--json] [FIELD-OPTION TEXT | FIT-OPTION]...\n"
        "Plans a video conversion: starts from the opening figures, applies each\n"
        "field option in the order given as one change of that field's whole text,\n"
        "recalculating after each, and prints all ten fields.\n"
        "\n"
        "Field options (TEXT is the next argument, even when it starts with '-',\n"
        "or follows '='):\n";
    AppendHelpGroup(out, OptionGroup::FIELD);
    out += "\nFit options (any of them adds the fit block after the fields):\n";
    AppendHelpGroup(out, OptionGroup::FIT);
    out += "\nOther options:\n";
    AppendHelpGroup(out, OptionGroup::OTHER);
    out +=
        "\n"
        "Exit status: 0 on success, 1 if the output cannot be written, --probe\n"
        "fails or --encode writes no file, 2 on a usage error, 3 if the plan of\n"
        "--ffmpeg or --encode does not fit (the block is printed, without passes),\n"
        "128 + N if signal N ended it during --probe or --encode.\n";
    return out;
}

}  // namespace quorvel::cli
