// The calculator dialog on Qt Widgets: the controls of the shared template,
// placed in dialog units, with the nine fields bound to the core's dispatch.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string_view>

#include <QDialog>

#include "core/Calculator.h"
#include "core/Fields.h"

#include "dialog/DialogControls.h"

#include "qt/DialogUnits.h"
#include "qt/QtFieldWindow.h"

class QString;

namespace quorvel::qt {

class CCalculatorDialog : public QDialog {
    Q_OBJECT

public:
    // Takes the help file's path; false when the request could not be made.
    using HelpRequest = std::function<bool(const QString& path)>;

    explicit CCalculatorDialog(QWidget* parent = nullptr);

    void SetHelpRequest(HelpRequest request) { m_helpRequest = std::move(request); }

    // The widget made for the template's control at this position.
    QWidget* ControlAt(std::size_t index) const { return m_controls.at(index); }

    // For a part of the window beside the calculator (the maker): a field's
    // whole text replaced as a user's edit replaces it, recalculated; and
    // the ten texts as they stand.
    void EditField(int id, std::string_view text) { m_fields.WriteFieldText(id, text); }
    FieldTexts Texts();
    // Places part under the template's controls, as wide as they are, the
    // fixed size grown to hold it; its controls follow theirs in tab order.
    void AddBelow(QWidget* part);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* CreateControl(const dialog::ControlSpec& spec);
    void OpenWithTheOpeningFigures();
    void FocusFirstTabStop();
    void OnFieldChange(int id);
    void RequestHelp();
    void ShowWarning(const char* text) noexcept;

    CQtFieldWindow m_fields;
    CCalculator m_calculator{m_fields};
    CDialogUnits m_units;
    std::array<QWidget*, dialog::kControlCount> m_controls{};
    HelpRequest m_helpRequest;
    bool m_placed = false;
};

}  // namespace quorvel::qt
