// The calculator's two field operations over the dialog's Qt widgets: the
// nine QLineEdits and the byte-count QLabel.
//
// Every change of a field's text reaches the listener once, synchronously,
// in the order of the changes, whatever made it: typing, deleting, pasting,
// cutting, undo, a drop, the accessibility interface or a write of the core.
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

    // From now on every change of the field's text is delivered as a change
    // of the field with this identifier.
    void AddEditField(int id, QLineEdit* field);
    void SetResultLabel(int id, QLabel* label) {
        m_resultId = id;
        m_resultLabel = label;
    }
    void SetChangeListener(ChangeListener listener) { m_listener = std::move(listener); }

    std::string ReadFieldText(int id) override;
    void WriteFieldText(int id, std::string_view text) override;

private:
    void Deliver(int id) {
        if (m_listener) m_listener(id);
    }

    std::map<int, QLineEdit*> m_editFields;
    int m_resultId = 0;
    QLabel* m_resultLabel = nullptr;
    ChangeListener m_listener;
};

}  // namespace quorvel::qt
