#include "web/PageFieldWindow.h"

namespace quorvel::web {

std::string CPageFieldWindow::ReadFieldText(int id) {
    std::string text(QuorvelFieldTextStage(id), '\0');
    QuorvelStagedTextCopy(text.data());
    // A field's text ends at its first NUL, as an edit control's does.
    if (const std::size_t end = text.find('\0'); end != std::string::npos) text.resize(end);
    return text;
}

void CPageFieldWindow::WriteFieldText(int id, std::string_view text) {
    QuorvelFieldTextWrite(id, text.data(), text.size());
}

}  // namespace quorvel::web
