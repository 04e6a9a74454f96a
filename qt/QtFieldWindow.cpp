#include "qt/QtFieldWindow.h"

#include <QLabel>
#include <QLineEdit>
#include <QString>

#include "qt/FieldTextRead.h"
#include "qt/QtText.h"

namespace quorvel::qt {

namespace {

// The interface promises the text up to its first NUL, as a C string holds it.
std::string UpToFirstNul(const QString& text) {
    std::string bytes = text.toStdString();
    if (const std::size_t nul = bytes.find('\0'); nul != std::string::npos) bytes.resize(nul);
    return bytes;
}

}  // namespace

// textChanged is the one signal that every change raises: an edit of the
// user's (where textEdited comes first), a setText of a different text, and
// what the accessibility interface does, which goes through setText. Typing a
// character over a selection of that same character raises it too, as the
// Windows edit control sends its change notification there.
void CQtFieldWindow::AddEditField(int id, QLineEdit* field) {
    m_editFields[id] = field;
    QObject::connect(field, &QLineEdit::textChanged, field, [this, id] { Deliver(id); });
}

std::string CQtFieldWindow::ReadFieldText(int id) {
    if (const auto field = m_editFields.find(id); field != m_editFields.end())
        return UpToFirstNul(ReadLineEditText(*field->second));
    if (m_resultLabel && id == m_resultId) return UpToFirstNul(m_resultLabel->text());
    return {};
}

// setText announces a different text through textChanged, and the change is
// delivered from there; a text that leaves the field as it was raises
// nothing, so the write delivers that change itself, once the text is in
// place.
void CQtFieldWindow::WriteFieldText(int id, std::string_view text) {
    if (const auto field = m_editFields.find(id); field != m_editFields.end()) {
        QLineEdit* edit = field->second;
        const QString before = ReadLineEditText(*edit);
        edit->setText(ToQString(text));
        if (ReadLineEditText(*edit) == before) Deliver(id);
    } else if (m_resultLabel && id == m_resultId) {
        m_resultLabel->setText(ToQString(text));
    }
}

}  // namespace quorvel::qt
