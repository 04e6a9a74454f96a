#include "qt/QtFieldWindow.h"

#include <QLabel>
#include <QLineEdit>
#include <QString>

namespace quorvel::qt {

namespace {

// The interface promises the text up to its first NUL, as a C string holds it.
std::string UpToFirstNul(const QString& text) {
    std::string bytes = text.toStdString();
    if (const std::size_t nul = bytes.find('\0'); nul != std::string::npos) bytes.resize(nul);
    return bytes;
}

QString FromBytes(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

std::string CQtFieldWindow::ReadFieldText(int id) {
    if (const auto field = m_editFields.find(id); field != m_editFields.end())
        return UpToFirstNul(field->second->text());
    if (m_resultLabel && id == m_resultId) return UpToFirstNul(m_resultLabel->text());
    return {};
}

void CQtFieldWindow::WriteFieldText(int id, std::string_view text) {
    if (const auto field = m_editFields.find(id); field != m_editFields.end()) {
        field->second->setText(FromBytes(text));
        if (m_listener) m_listener(id);
    } else if (m_resultLabel && id == m_resultId) {
        m_resultLabel->setText(FromBytes(text));
    }
}

}  // namespace quorvel::qt
