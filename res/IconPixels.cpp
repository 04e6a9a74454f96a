#include "res/IconPixels.h"

#include <charconv>

namespace quorvel::res {
namespace {

constexpr int kMaxImageSize = 256;  // the largest an icon directory can describe

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

std::string_view NextWord(std::string_view& s) {
    s = Trim(s);
    std::size_t end = s.find_first_of(" \t");
    if (end == std::string_view::npos) end = s.size();
    std::string_view word = s.substr(0, end);
    s.remove_prefix(end);
    return word;
}

bool ReadInt(std::string_view word, int& value) {
    if (word.empty()) return false;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    return ec == std::errc() && end == word.data() + word.size();
}

IconText Fail(int lineNumber, std::string_view what) {
    IconText result;
    result.error = "line " + std::to_string(lineNumber) + ": " + std::string(what);
    return result;
}

}  // namespace

IconText ParseIconText(std::string_view text) {
    std::array<int, 256> legend;
    legend.fill(-1);
    IconText result;
    IconImage* open = nullptr;  // the image whose rows are being read
    int rowsRead = 0;
    int lineNumber = 0;

    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++lineNumber;
        line = Trim(line);

        if (open != nullptr) {
            if (static_cast<int>(line.size()) != open->size)
                return Fail(lineNumber, "row of " + std::to_string(line.size()) + " pixels, expected " +
                                            std::to_string(open->size));
            for (char c : line) {
                int index = legend[static_cast<unsigned char>(c)];
                if (index < 0)
                    return Fail(lineNumber, std::string("character '") + c + "' not in the legend");
                open->pixels.push_back(static_cast<std::uint8_t>(index));
            }
            if (++rowsRead == open->size) open = nullptr;
            continue;
        }
        if (line.empty() || line.front() == ';') continue;

        std::string_view rest = line;
        std::string_view keyword = NextWord(rest);
        if (keyword == "colour") {
            std::string_view symbol = NextWord(rest);
            int index = -1;
            if (symbol.size() != 1 || !ReadInt(NextWord(rest), index) || index < 0 || index > 15)
                return Fail(lineNumber, "expected: colour <character> <index 0..15> [name]");
            legend[static_cast<unsigned char>(symbol.front())] = index;
        } else if (keyword == "image") {
            int size = 0;
            if (!ReadInt(NextWord(rest), size) || size < 1 || size > kMaxImageSize || !Trim(rest).empty())
                return Fail(lineNumber, "expected: image <size 1..256>");
            result.images.push_back(IconImage{size, {}});
            result.images.back().pixels.reserve(static_cast<std::size_t>(size) *
                                                static_cast<std::size_t>(size));
            open = &result.images.back();
            rowsRead = 0;
        } else {
            return Fail(lineNumber, "unknown keyword '" + std::string(keyword) + "'");
        }
    }
    if (open != nullptr) return Fail(lineNumber, "image ends early");
    if (result.images.empty()) return Fail(lineNumber, "no image");
    return result;
}

}  // namespace quorvel::res
