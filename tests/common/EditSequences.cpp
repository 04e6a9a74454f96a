/*
 * Parses the line-based edit-sequence file into an EditSequenceTable, or returns the first
 * malformed line as "path:line: why" instead. Each line starts with a keyword read by NextWord.
 * Opening, set and want lines then carry a field key and a quoted text, which Trim and Unquote
 * turn into raw bytes. A running copy of the ten texts follows each row, so a checkpoint stores
 * the whole expected state even though the file names only the fields that change.
 */
#include "tests/common/EditSequences.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <stdexcept>

namespace quorvel::test_support {
namespace {

// Binary mode keeps CR and NUL bytes for the parser. Nullopt means only that the file could not be
// opened; a read that fails midway simply ends the text.
std::optional<std::string> ReadWholeFile(const std::string& path) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) return std::nullopt;
    std::string content;
    char chunk[4096];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) content.append(chunk, got);
    return content;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A quoted text with the escapes \\ \" \n \t and \xHH; nothing may follow it.
std::optional<std::string> Unquote(std::string_view quoted) {
    if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"') return std::nullopt;
    std::string text;
    for (std::size_t i = 1; i + 1 < quoted.size(); ++i) {
        char c = quoted[i];
        if (c == '"') return std::nullopt;
        if (c != '\\') {
            text.push_back(c);
            continue;
        }
        // The escaped letter must not be the closing quote itself: for "a\" (four bytes) the
        // backslash at 2 moves i to 3, and 3 + 1 >= 4 fails.
        if (++i + 1 >= quoted.size()) return std::nullopt;
        switch (quoted[i]) {
            case '\\':
                text.push_back('\\');
                break;
            case '"':
                text.push_back('"');
                break;
            case 'n':
                text.push_back('\n');
                break;
            case 't':
                text.push_back('\t');
                break;
            case 'x': {
                // Both digits must lie before the closing quote. In "\x41" (six bytes) i is 2 at
                // the x, and 2 + 3 < 6 holds. The digits give 4 * 16 + 1 = 65, and i moves to 4,
                // so the loop's step lands on the closing quote and ends.
                if (i + 3 >= quoted.size()) return std::nullopt;
                const int high = HexDigit(quoted[i + 1]), low = HexDigit(quoted[i + 2]);
                if (high < 0 || low < 0) return std::nullopt;
                text.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                break;
            }
            default:
                return std::nullopt;
        }
    }
    return text;
}

// Splits only at spaces and tabs and leaves line starting at the separator after the word. On a
// blank rest it empties line and returns an empty word, which a row line rejects as a missing
// name.
std::string_view NextWord(std::string_view& line) {
    const std::size_t begin = line.find_first_not_of(" \t");
    if (begin == std::string_view::npos) {
        line = {};
        return {};
    }
    line.remove_prefix(begin);
    const std::size_t end = std::min(line.find_first_of(" \t"), line.size());
    const std::string_view word = line.substr(0, end);
    line.remove_prefix(end);
    return word;
}

// Also drops CR, so a text at the end of a CRLF line still ends in its closing quote.
std::string_view Trim(std::string_view text) {
    const std::size_t begin = text.find_first_not_of(" \t\r");
    if (begin == std::string_view::npos) return {};
    const std::size_t end = text.find_last_not_of(" \t\r");
    return text.substr(begin, end - begin + 1);
}

}  // namespace

// True only when every byte lies from space to '~'; an empty text counts as typeable.
bool IsTypeable(std::string_view text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7F) return false;
    }
    return true;
}

EditSequenceFile ReadEditSequences(const std::string& path) {
    const std::optional<std::string> file = ReadWholeFile(path);
    if (!file) return {{}, "cannot open " + path};
    const std::string& content = *file;
    EditSequenceTable table;
    std::array<bool, kFields.size()> openingSeen{};
    // Points into table.rows and is taken again after each emplace_back, because growing the
    // vector may move the rows.
    EditSequence* row = nullptr;
    std::size_t rowLine = 0;
    // The texts the row's next checkpoint starts from: the previous
    // checkpoint's (or the opening ones) with every set since applied.
    FieldTexts running;

    // A row's last edit is always a checkpoint.
    auto endRow = [&]() -> std::string {
        if (!row) return "";
        if (row->edits.empty()) return path + ":" + std::to_string(rowLine) + ": row " + row->name + " has no set";
        if (!row->edits.back().expected) row->edits.back().expected = running;
        return "";
    };

    std::size_t lineNumber = 0;
    // Splits at '\n' only. A final line without a newline is still read, and a trailing newline
    // adds no empty line; lineNumber counts from 1 for the messages.
    for (std::size_t start = 0; start < content.size();) {
        std::size_t end = content.find('\n', start);
        if (end == std::string::npos) end = content.size();
        std::string_view line(content.data() + start, end - start);
        start = end + 1;
        ++lineNumber;
        auto fail = [&](const std::string& why) {
            return EditSequenceFile{{}, path + ":" + std::to_string(lineNumber) + ": " + why};
        };

        const std::string_view keyword = NextWord(line);
        if (keyword.empty() || keyword.front() == '#') continue;

        if (keyword == "row") {
            if (const std::string error = endRow(); !error.empty()) return {{}, error};
            table.rows.emplace_back();
            row = &table.rows.back();
            rowLine = lineNumber;
            row->name = std::string(NextWord(line));
            const std::string_view mark = NextWord(line);
            if (row->name.empty() || (!mark.empty() && mark != "untypeable") || !Trim(line).empty())
                return fail("expected: row NAME [untypeable]");
            row->typeable = mark.empty();
            // Every row starts from the opening texts. They are final by now, since an opening
            // line after a row fails.
            running = table.opening;
            continue;
        }

        // The key and the quoted text are checked before the keyword, so a line with both an
        // unknown keyword and a bad key reports the key.
        const std::string_view key = NextWord(line);
        const auto id = FieldIdForKey(key);
        if (!id) return fail("unknown field '" + std::string(key) + "'");
        const auto text = Unquote(Trim(line));
        if (!text) return fail("expected a quoted text");
        const std::size_t index = *FieldIndex(*id);

        if (keyword == "opening") {
            if (!table.rows.empty()) return fail("opening texts come before the rows");
            table.opening[index] = *text;
            openingSeen[index] = true;
        } else if (keyword == "set") {
            if (!row) return fail("'set' outside a row");
            if (!IsEditField(*id)) return fail("the byte count cannot be edited");
            // A set after wants starts the next checkpoint from theirs.
            row->edits.push_back({*id, *text, std::nullopt});
            running[index] = *text;  // unless a want says otherwise
        } else if (keyword == "want") {
            if (!row || row->edits.empty()) return fail("'want' before a set of its row");
            // Each want updates running and copies all ten texts into the last set's expectation.
            // Several wants after one set therefore leave it holding all of them, and the next set
            // starts from the wanted texts.
            running[index] = *text;
            row->edits.back().expected = running;
        } else {
            return fail("unknown keyword '" + std::string(keyword) + "'");
        }
    }
    if (const std::string error = endRow(); !error.empty()) return {{}, error};

    for (std::size_t i = 0; i < kFields.size(); ++i)
        if (!openingSeen[i]) return {{}, path + ": no opening text for " + std::string(kFields[i].key)};
    return {std::move(table), ""};
}

EditSequenceTable LoadEditSequences(const std::string& path) {
    EditSequenceFile file = ReadEditSequences(path);
    // An empty error means the whole table was read; any other error ends the run here, by
    // exception or abort.
    if (!file.error.empty()) {
#if defined(__cpp_exceptions)
        throw std::runtime_error(file.error);
#else
        std::fprintf(stderr, "%s\n", file.error.c_str());
        std::abort();
#endif
    }
    return std::move(file.table);
}

}  // namespace quorvel::test_support
