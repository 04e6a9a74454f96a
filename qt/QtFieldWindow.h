// The calculator's two field operations over the dialog's Qt widgets: the
// nine QLineEdits and the byte-count QLabel.
//
// Change events reach the core by two roads that never overlap:
// - a user edit (typing, deleting, pasting, cutting, undo) is announced by
//   QLineEdit::textEdited, which the dialog connects to the core's dispatch.
//   Qt raises it for every editing operation that touches the text, even when
//   a character is typed over a selection of that same character, as the
//   Windows edit control sends EN_CHANGE there;
// - a write of the core goes through setText, which never raises textEdited
//   (and raises textChanged only for a different text), so WriteFieldText
//   delivers the field's change itself, once, right after the text is in
//   place, equal text or not.
// Both are synchronous, so every change is dispatched in the order it happens.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "core/FieldWindow.h"

class QLabel;
class QLineEdit;

namespace quorvel::qt {

class CQtFieldWindow : public CFieldWindow {
public:
    using ChangeListener = std::function<void(int id)>;

    void AddEditField(int id, QLineEdit* field) { m_editFields[id] = field; }
    void SetResultLabel(int id, QLabel* label) {
        m_resultId = id;
        m_resultLabel = label;
    }
    void SetChangeListener(ChangeListener listener) { m_listener = std::move(listener); }

    // Texts cross as UTF-8, which keeps every character a user can type; the
    // core reads only the ASCII digits, signs and points among them.
    std::string ReadFieldText(int id) override;
    void WriteFieldText(int id, std::string_view text) override;

private:
    std::map<int, QLineEdit*> m_editFields;
    int m_resultId = 0;
    QLabel* m_resultLabel = nullptr;
    ChangeListener m_listener;
};

}  // namespace quorvel::qt
