#include "web/module/PageFieldWindow.h"

#include <cstdint>

namespace quorvel::web {

namespace {

void EndAtNul(std::string& text) {
    if (const std::size_t end = text.find('\0'); end != std::string::npos) text.resize(end);
}

}  // namespace

std::vector<std::string> CopyStagedTexts(std::span<const double> lengths) {
    std::size_t total = 0;
    for (const double length : lengths) {
        // Lengths no memory could hold trap, as running out of memory does.
        if (!(length >= 0 && length <= static_cast<double>(SIZE_MAX - total)) ||
            static_cast<double>(static_cast<std::size_t>(length)) != length)
            __builtin_trap();
        total += static_cast<std::size_t>(length);
    }
    std::string staged(total, '\0');
    QuorvelStagedTextCopy(staged.data());
    std::vector<std::string> texts;
    std::size_t start = 0;
    for (const double figure : lengths) {
        const auto length = static_cast<std::size_t>(figure);
        texts.push_back(staged.substr(start, length));
        EndAtNul(texts.back());
        start += length;
    }
    return texts;
}

std::string CPageFieldWindow::ReadFieldText(int id) {
    std::string text(QuorvelFieldTextStage(id), '\0');
    QuorvelStagedTextCopy(text.data());
    // A field's text ends at its first NUL, as an edit control's does.
    EndAtNul(text);
    return text;
}

void CPageFieldWindow::WriteFieldText(int id, std::string_view text) {
    QuorvelFieldTextWrite(id, text.data(), text.size());
}

}  // namespace quorvel::web
