// The ten fields held in memory, for the command line and the tests. Like an
// edit control, every write to an edit field delivers its change event before
// it returns, even when the text is unchanged.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/Calculator.h"
#include "core/FieldWindow.h"
#include "core/Fields.h"

namespace quorvel {

class CMemoryFieldSet : public CFieldWindow {
public:
    using ChangeListener = std::function<void(int id)>;

    void SetChangeListener(ChangeListener listener) { m_listener = std::move(listener); }

    std::string ReadFieldText(int id) override;
    void WriteFieldText(int id, std::string_view text) override;

    const FieldTexts& Texts() const { return m_texts; }

private:
    FieldTexts m_texts;
    ChangeListener m_listener;
};

// A field set wired to a calculator: the whole dialog without a window.
class CMemoryCalculator {
public:
    CMemoryCalculator() {
        m_fields.SetChangeListener([this](int id) { m_calculator.OnFieldChange(id); });
    }
    CMemoryCalculator(const CMemoryCalculator&) = delete;
    CMemoryCalculator& operator=(const CMemoryCalculator&) = delete;

    // The state the dialog opens with.
    void Open() { m_calculator.FillOpeningFigures(); }

    // One change of a field's whole text, as when the user selects it all and
    // pastes: one change event, one recalculation.
    void Edit(int id, std::string_view text) { m_fields.WriteFieldText(id, text); }

    std::string Text(int id) { return m_fields.ReadFieldText(id); }
    const FieldTexts& Texts() const { return m_fields.Texts(); }
    const CCalculator& Calculator() const { return m_calculator; }

private:
    CMemoryFieldSet m_fields;
    CCalculator m_calculator{m_fields};
};

}  // namespace quorvel
