// Writes the shared table of edit sequences as JSON, for the page's tests:
// read by the C++ reader, with its rules, so that JavaScript parses no table
// of its own. The field keys come from kFields.
//   quorvel_edit_sequences_json TABLE OUTPUT.json
//
// {"fields": [{"key", "edit"}...], "opening": {key: text},
//  "rows": [{"name", "typeable", "steps": [{"field", "text", "expected": {key: text} or null}]}]}
//
// A text's bytes are read as Latin-1, each one character of the same code, as
// a page's script sees a field holding them.
#include <cstdio>
#include <string>
#include <string_view>

#include "core/Fields.h"
#include "core/JsonText.h"

#include "tests/common/EditSequences.h"

namespace {

using quorvel::kFields;

void AppendString(std::string& out, std::string_view text) {
    quorvel::AppendJsonString(out, text, quorvel::JsonEscaping::LATIN1);
}

void AppendTexts(std::string& out, const quorvel::FieldTexts& texts) {
    out += '{';
    for (std::size_t i = 0; i < kFields.size(); ++i) {
        if (i > 0) out += ", ";
        AppendString(out, kFields[i].key);
        out += ": ";
        AppendString(out, texts[i]);
    }
    out += '}';
}

std::string TableJson(const quorvel::test_support::EditSequenceTable& table) {
    std::string out = "{\"fields\": [";
    for (std::size_t i = 0; i < kFields.size(); ++i) {
        out += i > 0 ? ",\n  " : "\n  ";
        out += "{\"key\": ";
        AppendString(out, kFields[i].key);
        out += quorvel::IsEditField(kFields[i].id) ? ", \"edit\": true}" : ", \"edit\": false}";
    }
    out += "],\n\"opening\": ";
    AppendTexts(out, table.opening);
    out += ",\n\"rows\": [";
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        const auto& row = table.rows[r];
        out += r > 0 ? ",\n" : "\n";
        out += "{\"name\": ";
        AppendString(out, row.name);
        out += row.typeable ? ", \"typeable\": true" : ", \"typeable\": false";
        out += ", \"steps\": [";
        for (std::size_t s = 0; s < row.edits.size(); ++s) {
            const auto& edit = row.edits[s];
            out += s > 0 ? ",\n  " : "\n  ";
            out += "{\"field\": ";
            AppendString(out, kFields[*quorvel::FieldIndex(edit.id)].key);
            out += ", \"text\": ";
            AppendString(out, edit.text);
            out += ", \"expected\": ";
            if (edit.expected)
                AppendTexts(out, *edit.expected);
            else
                out += "null";
            out += '}';
        }
        out += "]}";
    }
    out += "]}\n";
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: quorvel_edit_sequences_json TABLE OUTPUT.json\n");
        return 2;
    }
    const auto file = quorvel::test_support::ReadEditSequences(argv[1]);
    if (!file.error.empty()) {
        std::fprintf(stderr, "%s\n", file.error.c_str());
        return 1;
    }
    const std::string json = TableJson(file.table);
    std::FILE* out = std::fopen(argv[2], "wb");
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    const bool written = std::fwrite(json.data(), 1, json.size(), out) == json.size();
    if (std::fclose(out) != 0 || !written) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        std::remove(argv[2]);
        return 1;
    }
    return 0;
}
