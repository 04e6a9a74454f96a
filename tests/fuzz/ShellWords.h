// A POSIX shell's word splitting of one command line, as far as the fit's
// passes need it and far enough to catch a wrong quote: blanks between
// words; single quotes; double quotes, in which a backslash quotes only
// $ ` " \ and the newline; a backslash outside quotes. Anything the shell
// would expand, redirect or end the command at is refused rather than read,
// since no pass may hold it unquoted.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::fuzz {

struct ShellSplit {
    std::vector<std::string> words;
    std::string error;  // empty when the line splits
};

// Characters a word may hold outside quotes without the shell making more
// of them (a '=' before the first word would be an assignment; none is).
inline bool IsPlainShellCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.' || c == '/' || c == ':' || c == ',' || c == '+' || c == '=' || c == '@' ||
           c == '%';
}

inline ShellSplit SplitShellWords(std::string_view line) {
    ShellSplit split;
    std::optional<std::string> word;  // none between words; "" is a word after ''
    auto fail = [&split](std::string message) {
        split.error = std::move(message);
        split.words.clear();
        return split;
    };
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == ' ' || c == '\t') {
            if (word) split.words.push_back(std::move(*word));
            word.reset();
            ++i;
        } else if (c == '\'') {
            const std::size_t close = line.find('\'', i + 1);
            if (close == std::string_view::npos) return fail("an unclosed single quote");
            word = word.value_or("") + std::string(line.substr(i + 1, close - i - 1));
            i = close + 1;
        } else if (c == '"') {
            std::string quoted;
            for (++i;; ++i) {
                if (i >= line.size()) return fail("an unclosed double quote");
                const char d = line[i];
                if (d == '"') break;
                if (d == '$' || d == '`') return fail("an expansion inside double quotes");
                if (d == '\\' && i + 1 < line.size()) {
                    const char next = line[i + 1];
                    if (next == '$' || next == '`' || next == '"' || next == '\\') {
                        quoted += next;
                        ++i;
                        continue;
                    }
                    if (next == '\n') {  // a line continuation
                        ++i;
                        continue;
                    }
                }
                quoted += d;
            }
            word = word.value_or("") + quoted;
            ++i;
        } else if (c == '\\') {
            if (i + 1 >= line.size()) return fail("a backslash at the end of the line");
            if (line[i + 1] != '\n') word = word.value_or("") + line[i + 1];
            i += 2;
        } else if (IsPlainShellCharacter(c)) {
            word = word.value_or("") + c;
            ++i;
        } else {
            return fail("the unquoted character '" + std::string(1, c) + "' at " + std::to_string(i));
        }
    }
    if (word) split.words.push_back(std::move(*word));
    return split;
}

}  // namespace quorvel::fuzz
