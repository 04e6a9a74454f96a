#include "qt/CalculatorDialog.h"

#include <algorithm>

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QGroupBox>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QShowEvent>

#include "dialog/DialogTemplate.h"

#include "qt/FocusFrameStyle.h"
#include "qt/HelpFile.h"
#include "qt/QtText.h"
#include "qt/WindowPlacement.h"

namespace quorvel::qt {

namespace {

QLabel* MakeLabel(const QString& text, Qt::Alignment alignment, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(alignment);
    return label;
}

// The notes are worded to fill their boxes in the template's font, whose
// running text is as wide as Arial's for the same average letter width. A
// wider desktop font such as DejaVu Sans would wrap them past their boxes, so
// the dialog asks for the families with Arial's metrics first, at the
// desktop's size, and falls back on the desktop's own font.
QFont DialogFont() {
    QFont font = QApplication::font();
    font.setFamilies(
        QStringList{QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"), QStringLiteral("Arial")} +
        font.families());
    return font;
}

}  // namespace

CCalculatorDialog::CCalculatorDialog(QWidget* parent)
    : QDialog(parent),
      m_units(CDialogUnits::FromFont(QFontMetrics(DialogFont()))),
      m_helpRequest(OpenHelpFile) {
    setFont(DialogFont());
    setWindowTitle(QStringLiteral(DIALOG_CAPTION));
    // A fixed dialog frame with the window menu and the close box only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    // The 32 x 32 image serves both sizes, as on Windows.
    setWindowIcon(QIcon(QStringLiteral(":/quorvel/icon-32.png")));

    // The template's controls in its order, which is the tab order too.
    m_fields.SetChangeListener([this](int id) { OnFieldChange(id); });
    for (std::size_t i = 0; i < dialog::kControlCount; ++i)
        m_controls[i] = CreateControl(dialog::kControls[i]);
    setFixedSize(m_units.ToPixels(DIALOG_WIDTH, DIALOG_HEIGHT));

    // F1 alone; Shift, Ctrl or Alt with it make another key sequence.
    new QShortcut(QKeySequence(Qt::Key_F1), this, this, &CCalculatorDialog::RequestHelp);

    OpenWithTheOpeningFigures();
    FocusFirstTabStop();
}

// Outside any event the fill would end the program where it fails, so it
// fails as a handler does: reported in the same box, with the fields as far
// as it came, and the dialog opens, as the Windows dialog does when its
// WM_INITDIALOG fails. The fill's own change events report theirs.
void CCalculatorDialog::OpenWithTheOpeningFigures() {
    bool failed = false;
    try {
        m_calculator.FillOpeningFigures();
    } catch (...) {
        failed = true;
    }
    if (failed) ShowWarning(DIALOG_HANDLER_FAILED_TEXT);
}

// One control of the template, placed where the template puts it.
QWidget* CCalculatorDialog::CreateControl(const dialog::ControlSpec& spec) {
    const QString text = ToQString(spec.text);
    QWidget* control = nullptr;
    switch (spec.set) {
        case dialog::StyleSet::GROUP:
            control = new QGroupBox(text, this);
            break;
        case dialog::StyleSet::LABEL: {
            QLabel* label = MakeLabel(text, Qt::AlignCenter, this);
            label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            control = label;
            break;
        }
        case dialog::StyleSet::FIELD: {
            auto* field = new QLineEdit(text, this);
            field->setAccessibleName(ToQString(dialog::LabelTextFor(spec.id).value_or("")));
            m_fields.AddEditField(spec.id, field);
            control = field;
            break;
        }
        case dialog::StyleSet::NOTE: {
            QLabel* note = MakeLabel(text, Qt::AlignLeft | Qt::AlignTop, this);
            note->setWordWrap(true);
            control = note;
            break;
        }
        case dialog::StyleSet::RESULT: {
            QLabel* result = MakeLabel(text, Qt::AlignHCenter | Qt::AlignTop, this);
            m_fields.SetResultLabel(spec.id, result);
            control = result;
            break;
        }
        case dialog::StyleSet::CONTACT:
            control = MakeLabel(text, Qt::AlignRight | Qt::AlignTop, this);
            break;
        case dialog::StyleSet::EXIT: {
            auto* exit = new QPushButton(text, this);
            exit->setDefault(true);
            auto* focusStyle = new CFocusFrameStyle;
            focusStyle->setParent(exit);
            exit->setStyle(focusStyle);
            connect(exit, &QPushButton::clicked, this, &QDialog::accept);
            control = exit;
            break;
        }
    }
    control->setGeometry(m_units.ToPixels(spec.x, spec.y, spec.width, spec.height));
    return control;
}

FieldTexts CCalculatorDialog::Texts() {
    FieldTexts texts;
    for (std::size_t i = 0; i < kFields.size(); ++i) texts[i] = m_fields.ReadFieldText(kFields[i].id);
    return texts;
}

void CCalculatorDialog::AddBelow(QWidget* part) {
    const QSize calculator = m_units.ToPixels(DIALOG_WIDTH, DIALOG_HEIGHT);
    part->setParent(this);
    const int height =
        part->hasHeightForWidth() ? part->heightForWidth(calculator.width()) : part->sizeHint().height();
    part->setGeometry(0, calculator.height(), calculator.width(), height);
    setFixedSize(calculator.width(), calculator.height() + height);
    part->show();
}

// The first tab stop takes the focus with its whole text selected, so that
// typing replaces it.
void CCalculatorDialog::FocusFirstTabStop() {
    const auto first = std::find_if(m_controls.begin(), m_controls.end(), [](const QWidget* control) {
        return control->focusPolicy() & Qt::TabFocus;
    });
    if (first == m_controls.end()) return;
    (*first)->setFocus(Qt::OtherFocusReason);
    if (auto* field = qobject_cast<QLineEdit*>(*first)) field->selectAll();
}

// Centred on the primary screen when first shown, frame included as far as
// the platform knows it by then. A Wayland compositor places the window
// itself and ignores the position.
void CCalculatorDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (m_placed) return;
    m_placed = true;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(CentredPosition(screen->availableGeometry(), frameGeometry().size()));
}

// Qt lets no exception travel through its event loop, so the two places where
// it calls into the calculator, a field's change and F1, catch whatever fails
// there (memory for a text could not be had), say so and return normally.
// The busy guard has been cleared on the way out, so the next change
// recalculates as ever.
void CCalculatorDialog::OnFieldChange(int id) {
    bool failed = false;
    try {
        m_calculator.OnFieldChange(id);
    } catch (...) {
        failed = true;
    }
    if (failed) ShowWarning(DIALOG_HANDLER_FAILED_TEXT);
}

void CCalculatorDialog::RequestHelp() {
    const char* message = nullptr;
    try {
        if (!m_helpRequest(HelpFilePath(QCoreApplication::applicationFilePath())))
            message = DIALOG_HELP_FAILED_TEXT;
    } catch (...) {
        message = DIALOG_HANDLER_FAILED_TEXT;
    }
    if (message) ShowWarning(message);
}

// A warning box over the dialog, titled with the application's name. When
// even the box cannot be made there is nothing more to say.
void CCalculatorDialog::ShowWarning(const char* text) noexcept {
    try {
        QMessageBox::warning(this, QCoreApplication::applicationName(), QString::fromUtf8(text));
    } catch (...) {
    }
}

}  // namespace quorvel::qt
