// The calculator dialog on Qt Widgets: the controls of the shared template,
// placed in dialog units, with the nine fields bound to the core's dispatch.
#pragma once

#include <array>
#include <cstddef>
#include <functional>

#include <QDialog>

#include "core/Calculator.h"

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
