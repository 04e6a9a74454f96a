// The Qt dialog driven through its real widgets: key clicks and mouse clicks
// on the line edits and the Exit button, as a user gives them.
#include <algorithm>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include "core/Fields.h"
#include "core/MemoryFieldSet.h"

#include "dialog/DialogControls.h"
#include "dialog/DialogTemplate.h"

#include "qt/CalculatorDialog.h"
#include "qt/DialogUnits.h"
#include "qt/HelpFile.h"
#include "qt/QtFieldWindow.h"
#include "qt/QtText.h"
#include "qt/WindowPlacement.h"

#include "tests/common/EditSequences.h"
#include "tests/common/FieldTexts.h"
#include "tests/common/TabOrder.h"
#include "tests/qt/FailingFieldTextRead.h"

using quorvel::kFields;
using quorvel::qt::CCalculatorDialog;
using quorvel::qt::ToQString;
using quorvel::test_support::FieldTexts;
namespace dialog = quorvel::dialog;

Q_DECLARE_METATYPE(Qt::KeyboardModifiers)

namespace {

std::size_t IndexOf(int id) {
    const dialog::ControlSpec* spec = dialog::FindControl(id);
    if (!spec) qFatal("no control %d in the template", id);
    return static_cast<std::size_t>(spec - dialog::kControls);
}

// What a dialog's ten fields show, in kFields order.
FieldTexts TextsOf(const CCalculatorDialog& window) {
    return quorvel::test_support::ReadFieldTexts([&](int id) {
        QWidget* control = window.ControlAt(IndexOf(id));
        if (auto* field = qobject_cast<QLineEdit*>(control)) return field->text().toStdString();
        return qobject_cast<QLabel*>(control)->text().toStdString();
    });
}

#define COMPARE_TEXTS(actual, expected)                                                                 \
    do {                                                                                                \
        const std::string differences_ = quorvel::test_support::FieldDifferences((actual), (expected)); \
        if (!differences_.empty())                                                                      \
            QFAIL(qPrintable(QStringLiteral("texts differ: %1").arg(ToQString(differences_))));         \
    } while (false)

const quorvel::test_support::EditSequenceTable& SharedTable() {
    static const quorvel::test_support::EditSequenceTable table = quorvel::test_support::LoadEditSequences();
    return table;
}

// Replaces a field's whole text the way a user does: select it all with the
// keyboard and type the new text over it; an empty text is select-all and
// Delete.
void TypeOver(QLineEdit* field, const QString& text) {
    field->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
        QTest::keyClick(field, Qt::Key_Delete);
    else
        QTest::keyClicks(field, text);
}

struct HelpRecorder {
    std::vector<QString> paths;
    bool answer = true;
    bool fails = false;  // as when no memory for the request can be had
    CCalculatorDialog::HelpRequest Seam() {
        return [this](const QString& path) {
            paths.push_back(path);
            if (fails) throw std::bad_alloc();
            return answer;
        };
    }
};

// Notes every message box as it shows and closes it with Enter from inside
// its own modal run.
class MessageBoxWatcher : public QObject {
public:
    struct Box {
        QString title, text;
        QMessageBox::Icon icon;
    };

    MessageBoxWatcher() { QCoreApplication::instance()->installEventFilter(this); }
    ~MessageBoxWatcher() override { QCoreApplication::instance()->removeEventFilter(this); }

    std::vector<Box> boxes;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (auto* box = qobject_cast<QMessageBox*>(watched); box && event->type() == QEvent::Show) {
            boxes.push_back({box->windowTitle(), box->text(), box->icon()});
            QTimer::singleShot(0, box, [box] { QTest::keyClick(box, Qt::Key_Return); });
        }
        return false;
    }
};

// One change of a field's text by each of the ways a desktop makes one, from
// the disk space's opening text "754.39". The preparation comes before the
// change and is no change of its own, or else its text is named.
struct FieldChange {
    const char* name;
    std::optional<QString> prepared;  // the text the preparation leaves, when it changes it
    QString after;                    // the text the change leaves
    std::function<void(QLineEdit&)> prepare;
    std::function<void(QLineEdit&)> change;
};

void SelectAll(QLineEdit& field) {
    QTest::keyClick(&field, Qt::Key_A, Qt::ControlModifier);
}

// A drag of a text from another program, dropped at the field's left edge.
void DropText(QLineEdit& field, const QString& text) {
    QMimeData data;
    data.setText(text);
    const QPoint where(1, field.height() / 2);
    QDragEnterEvent enter(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&field, &enter);
    QDragMoveEvent move(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&field, &move);
    QDropEvent drop(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&field, &drop);
}

// What a screen reader, voice control or an on-screen keyboard does: through
// the field's accessibility interface, which writes with setText.
QAccessibleInterface* Accessible(QLineEdit& field) {
    return QAccessible::queryAccessibleInterface(&field);
}
QAccessibleEditableTextInterface* AccessibleEditable(QLineEdit& field) {
    QAccessibleInterface* accessible = Accessible(field);
    return accessible ? accessible->editableTextInterface() : nullptr;
}

const std::vector<FieldChange>& FieldChanges() {
    static const std::vector<FieldChange> changes{
        {"typed over the selection", std::nullopt, "3", SelectAll,
         [](QLineEdit& field) { QTest::keyClick(&field, Qt::Key_3); }},
        {"a character typed over itself", std::nullopt, "754.39",
         [](QLineEdit& field) {
             field.end(false);
             field.cursorBackward(true);
         },
         [](QLineEdit& field) { QTest::keyClick(&field, Qt::Key_9); }},
        {"deleted", std::nullopt, "754.3", [](QLineEdit& field) { field.end(false); },
         [](QLineEdit& field) { QTest::keyClick(&field, Qt::Key_Backspace); }},
        {"pasted", std::nullopt, "30",
         [](QLineEdit& field) {
             QGuiApplication::clipboard()->setText(QStringLiteral("30"));
             SelectAll(field);
         },
         [](QLineEdit& field) { QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier); }},
        {"cut", std::nullopt, "", SelectAll,
         [](QLineEdit& field) { QTest::keyClick(&field, Qt::Key_X, Qt::ControlModifier); }},
        {"undone", QStringLiteral("3"), "754.39",
         [](QLineEdit& field) {
             SelectAll(field);
             QTest::keyClick(&field, Qt::Key_3);
         },
         [](QLineEdit& field) { QTest::keyClick(&field, Qt::Key_Z, Qt::ControlModifier); }},
        {"dropped", std::nullopt, "30754.39", nullptr,
         [](QLineEdit& field) { DropText(field, QStringLiteral("30")); }},
        {"accessible value set", std::nullopt, "650", nullptr,
         [](QLineEdit& field) {
             if (QAccessibleInterface* accessible = Accessible(field))
                 accessible->setText(QAccessible::Value, QStringLiteral("650"));
         }},
        {"accessible text replaced", std::nullopt, "654.39", nullptr,
         [](QLineEdit& field) {
             if (auto* editable = AccessibleEditable(field)) editable->replaceText(0, 1, QStringLiteral("6"));
         }},
        {"accessible text inserted", std::nullopt, "1754.39", nullptr,
         [](QLineEdit& field) {
             if (auto* editable = AccessibleEditable(field)) editable->insertText(0, QStringLiteral("1"));
         }},
        {"accessible text deleted", std::nullopt, "54.39", nullptr,
         [](QLineEdit& field) {
             if (auto* editable = AccessibleEditable(field)) editable->deleteText(0, 1);
         }},
    };
    return changes;
}

void AddFieldChangeRows() {
    QTest::addColumn<int>("row");
    for (std::size_t i = 0; i < FieldChanges().size(); ++i)
        QTest::newRow(FieldChanges()[i].name) << static_cast<int>(i);
}

}  // namespace

class CalculatorDialogTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<CCalculatorDialog> m_dialog;
    HelpRecorder m_help;

    QLineEdit* Field(int id) const { return qobject_cast<QLineEdit*>(m_dialog->ControlAt(IndexOf(id))); }
    QLabel* Label(int id) const { return qobject_cast<QLabel*>(m_dialog->ControlAt(IndexOf(id))); }
    QPushButton* ExitButton() const { return qobject_cast<QPushButton*>(m_dialog->ControlAt(IndexOf(IDOK))); }

    // Runs the dialog modally, as main() does, does the action once it is on
    // the screen, and tells whether the modal run ended by itself.
    bool EndsModalRun(const std::function<void()>& action) {
        bool timedOut = false;
        m_dialog->hide();
        QTimer::singleShot(0, m_dialog.get(), [&] {
            if (QTest::qWaitForWindowExposed(m_dialog.get())) action();
        });
        QTimer::singleShot(5000, m_dialog.get(), [&] {
            timedOut = true;
            m_dialog->done(QDialog::Rejected);
        });
        m_dialog->exec();
        return !timedOut;
    }

private slots:
    void init() {
        m_help = HelpRecorder{};
        m_dialog = std::make_unique<CCalculatorDialog>();
        m_dialog->SetHelpRequest(m_help.Seam());
        m_dialog->show();
        QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
    }
    void cleanup() { m_dialog.reset(); }

    void opensWithTheOpeningFigures() {
        COMPARE_TEXTS(TextsOf(*m_dialog), SharedTable().opening);
        QCOMPARE(m_dialog->windowTitle(), QStringLiteral(DIALOG_CAPTION));
    }

    void opensWithTheFramesTextSelected() {
        QCOMPARE(QApplication::focusWidget(), Field(IDC_FRAMES));
        QCOMPARE(Field(IDC_FRAMES)->selectedText(), Field(IDC_FRAMES)->text());
        // so that typing replaces it
        QTest::keyClick(Field(IDC_FRAMES), Qt::Key_7);
        QCOMPARE(Field(IDC_FRAMES)->text(), QStringLiteral("7"));
    }

    void opensCentredOnThePrimaryScreen() {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        const QRect frame = m_dialog->frameGeometry();
        QVERIFY(area.contains(frame));
        QVERIFY(qAbs((frame.left() - area.left()) - (area.right() - frame.right())) <= 1);
        QVERIFY(qAbs((frame.top() - area.top()) - (area.bottom() - frame.bottom())) <= 1);
    }

    void hasTheWindowIcon() {
        const QIcon icon = m_dialog->windowIcon();
        QVERIFY(!icon.isNull());
        QCOMPARE(icon.availableSizes(), QList<QSize>{QSize(32, 32)});
    }

    void typingFramesKeyByKey_data() {
        QTest::addColumn<QString>("keys");
        QTest::newRow("90000") << QStringLiteral("90000");
        QTest::newRow("150001") << QStringLiteral("150001");
        QTest::newRow("letters then digits") << QStringLiteral("x12");
    }
    // Each key is one change and one recalculation from the texts at that
    // moment: after every key the dialog shows what the in-memory calculator
    // shows after the same whole-text change.
    void typingFramesKeyByKey() {
        QFETCH(QString, keys);
        quorvel::CMemoryCalculator model;
        model.Open();
        QLineEdit* frames = Field(IDC_FRAMES);
        QSignalSpy edits(frames, &QLineEdit::textEdited);
        for (qsizetype typed = 1; typed <= keys.size(); ++typed) {
            QTest::keyClick(frames, keys.at(typed - 1).toLatin1());
            model.Edit(IDC_FRAMES, keys.left(typed).toStdString());
            QCOMPARE(frames->text(), keys.left(typed));
            COMPARE_TEXTS(TextsOf(*m_dialog), model.Texts());
        }
        QCOMPARE(edits.size(), keys.size());
    }

    // The shared row's sets are the texts after each key: typed one key after
    // another into the field as it opens, each checkpoint shows.
    void typedFrames90000MatchesTheSharedRow() {
        for (const auto& row : SharedTable().rows) {
            if (row.name != "frames_typed_key_by_key") continue;
            std::string typed;
            for (const auto& edit : row.edits) {
                QCOMPARE(edit.id, IDC_FRAMES);
                QVERIFY(edit.text.starts_with(typed));
                QTest::keyClicks(Field(IDC_FRAMES), ToQString(edit.text.substr(typed.size())));
                typed = edit.text;
                if (edit.expected) COMPARE_TEXTS(TextsOf(*m_dialog), *edit.expected);
            }
            return;
        }
        QFAIL("the shared table has no row frames_typed_key_by_key");
    }

    void sharedEditSequences_data() {
        QTest::addColumn<int>("row");
        const auto& rows = SharedTable().rows;
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].typeable) QTest::newRow(rows[i].name.c_str()) << static_cast<int>(i);
    }
    void sharedEditSequences() {
        QFETCH(int, row);
        const auto& sequence = SharedTable().rows.at(static_cast<std::size_t>(row));
        for (const auto& edit : sequence.edits) {
            TypeOver(Field(edit.id), ToQString(edit.text));
            if (edit.expected) COMPARE_TEXTS(TextsOf(*m_dialog), *edit.expected);
        }
    }

    // Typing a character over a selection of that same character leaves the
    // text as it was, yet it is an edit and recalculates, as the Windows edit
    // control sends its change notification there too. It shows: the video
    // bit rate worked back from the disk space is not the one typed.
    void typingACharacterOverItselfRecalculates() {
        quorvel::CMemoryCalculator model;
        model.Open();
        QLineEdit* disk = Field(IDC_DISKSPACE);
        const QString text = disk->text();
        disk->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(disk, Qt::Key_End);
        QTest::keyClick(disk, Qt::Key_Left, Qt::ShiftModifier);
        QCOMPARE(disk->selectedText(), text.right(1));
        QTest::keyClick(disk, text.right(1).at(0).toLatin1());
        QCOMPARE(disk->text(), text);
        model.Edit(IDC_DISKSPACE, text.toStdString());
        QVERIFY(model.Text(IDC_VIDEO_KBIT) != SharedTable().opening[*quorvel::FieldIndex(IDC_VIDEO_KBIT)]);
        COMPARE_TEXTS(TextsOf(*m_dialog), model.Texts());
    }

    void deletingEveryCharacterRecalculatesEachTime() {
        quorvel::CMemoryCalculator model;
        model.Open();
        QLineEdit* video = Field(IDC_VIDEO_KBIT);
        video->setFocus(Qt::OtherFocusReason);
        video->end(false);
        for (QString text = video->text(); !text.isEmpty();) {
            QTest::keyClick(video, Qt::Key_Backspace);
            text.chop(1);
            model.Edit(IDC_VIDEO_KBIT, text.toStdString());
            COMPARE_TEXTS(TextsOf(*m_dialog), model.Texts());
        }
        // Nothing left to delete: no change, and nothing moves.
        QSignalSpy edits(video, &QLineEdit::textEdited);
        QTest::keyClick(video, Qt::Key_Backspace);
        QCOMPARE(edits.size(), 0);
    }

    void pastingAndCuttingAreChanges() {
        quorvel::CMemoryCalculator model;
        model.Open();
        QLineEdit* disk = Field(IDC_DISKSPACE);
        disk->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(disk, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(disk, Qt::Key_X, Qt::ControlModifier);  // cut
        model.Edit(IDC_DISKSPACE, "");
        COMPARE_TEXTS(TextsOf(*m_dialog), model.Texts());
        QTest::keyClick(disk, Qt::Key_V, Qt::ControlModifier);  // paste it back
        QTest::keyClick(disk, Qt::Key_V, Qt::ControlModifier);  // and once more
        const std::string pasted = disk->text().toStdString();
        QCOMPARE(pasted, SharedTable().opening[*quorvel::FieldIndex(IDC_DISKSPACE)] +
                             SharedTable().opening[*quorvel::FieldIndex(IDC_DISKSPACE)]);
        model.Edit(IDC_DISKSPACE, pasted);
        COMPARE_TEXTS(TextsOf(*m_dialog), model.Texts());
    }

    void fieldsTakeAnyTextAndScrollSideways() {
        QLineEdit* seconds = Field(IDC_SECONDS);
        const QString text = QStringLiteral("any text at all, -+.eE 0123456789 and more");
        TypeOver(seconds, text);
        QCOMPARE(seconds->text(), text);
        QVERIFY(seconds->fontMetrics().horizontalAdvance(text) > seconds->width());
        // The caret at the end is still inside the field: the text scrolled.
        seconds->repaint();  // the line edit scrolls as it paints
        QVERIFY(seconds->rect().contains(seconds->inputMethodQuery(Qt::ImCursorRectangle).toRect().center()));
    }

    void tabOrderWraps_data() {
        QTest::addColumn<bool>("backwards");
        QTest::newRow("Tab") << false;
        QTest::newRow("Shift+Tab") << true;
    }
    void tabOrderWraps() {
        QFETCH(bool, backwards);
        // Round the whole order and back to where it started.
        const auto& tabOrder = quorvel::test_support::kTabOrder;
        std::vector<int> order(tabOrder.begin(), tabOrder.end());
        order.push_back(tabOrder.front());
        if (backwards) std::reverse(order.begin(), order.end());
        m_dialog->ControlAt(IndexOf(order.front()))->setFocus(Qt::OtherFocusReason);
        for (std::size_t step = 1; step < order.size(); ++step) {
            QTest::keyClick(QApplication::focusWidget(), backwards ? Qt::Key_Backtab : Qt::Key_Tab,
                            backwards ? Qt::ShiftModifier : Qt::NoModifier);
            QWidget* expected = m_dialog->ControlAt(IndexOf(order[step]));
            QVERIFY2(
                QApplication::focusWidget() == expected,
                qPrintable(QStringLiteral("step %1: focus not on control %2").arg(step).arg(order[step])));
            // Tabbing into a field selects its whole text, as on Windows.
            if (auto* field = qobject_cast<QLineEdit*>(expected))
                QCOMPARE(field->selectedText(), field->text());
        }
    }

    // Tab from the disk space to Exit marks the button; the mark goes with
    // the focus.
    void theFocusedExitButtonIsMarked() {
        QLineEdit* disk = Field(IDC_DISKSPACE);
        QPushButton* exit = ExitButton();
        disk->setFocus(Qt::OtherFocusReason);
        const QRect area = exit->geometry();
        const QImage unfocused = m_dialog->grab(area).toImage();
        QTest::keyClick(disk, Qt::Key_Tab);
        QVERIFY(exit->hasFocus());
        const QImage focused = m_dialog->grab(area).toImage();
        QCOMPARE(focused.size(), unfocused.size());
        QVERIFY(focused != unfocused);
        QTest::keyClick(exit, Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(disk->hasFocus());
        QCOMPARE(m_dialog->grab(area).toImage(), unfocused);
    }

    void closingPaths_data() {
        QTest::addColumn<int>("focus");
        QTest::addColumn<QString>("how");
        for (const quorvel::FieldInfo& field : kFields)
            if (quorvel::IsEditField(field.id))
                QTest::newRow(("Enter in " + std::string(field.key)).c_str()) << field.id << "Enter";
        QTest::newRow("keypad Enter") << IDC_GAIN << "keypad Enter";
        QTest::newRow("Space on Exit") << IDOK << "Space";
        QTest::newRow("click on Exit") << IDC_FRAMES << "click";
        QTest::newRow("Escape in a field") << IDC_VIDEO_KBIT << "Escape";
        QTest::newRow("Escape on Exit") << IDOK << "Escape";
        QTest::newRow("closing the window") << IDC_FRAMES << "close";
    }
    void closingPaths() {
        QFETCH(int, focus);
        QFETCH(QString, how);
        QSignalSpy finished(m_dialog.get(), &QDialog::finished);
        const bool ended = EndsModalRun([&] {
            QWidget* target = m_dialog->ControlAt(IndexOf(focus));
            target->setFocus(Qt::OtherFocusReason);
            if (how == QLatin1String("Enter"))
                QTest::keyClick(target, Qt::Key_Return);
            else if (how == QLatin1String("keypad Enter"))
                QTest::keyClick(target, Qt::Key_Enter, Qt::KeypadModifier);
            else if (how == QLatin1String("Space"))
                QTest::keyClick(target, Qt::Key_Space);
            else if (how == QLatin1String("click"))
                QTest::mouseClick(ExitButton(), Qt::LeftButton);
            else if (how == QLatin1String("Escape"))
                QTest::keyClick(target, Qt::Key_Escape);
            else if (how == QLatin1String("close")) {
                QCloseEvent close;  // what the window manager's close request becomes
                QCoreApplication::sendEvent(m_dialog->windowHandle(), &close);
            }
        });
        QVERIFY(ended);
        QCOMPARE(finished.size(), 1);
        QVERIFY(!m_dialog->isVisible());
    }

    // However the disk space changes, the dialog then shows what the
    // in-memory calculator shows after the same whole-text change.
    void everyWayOfChangingAFieldRecalculates_data() { AddFieldChangeRows(); }
    void everyWayOfChangingAFieldRecalculates() {
        QFETCH(int, row);
        const FieldChange& change = FieldChanges().at(static_cast<std::size_t>(row));
        quorvel::CMemoryCalculator model;
        model.Open();
        QLineEdit* disk = Field(IDC_DISKSPACE);
        QCOMPARE(disk->text(), QStringLiteral("754.39"));
        disk->setFocus(Qt::OtherFocusReason);
        if (change.prepare) change.prepare(*disk);
        if (change.prepared) model.Edit(IDC_DISKSPACE, change.prepared->toStdString());
        change.change(*disk);
        QCOMPARE(disk->text(), change.after);
        model.Edit(IDC_DISKSPACE, change.after.toStdString());
        QVERIFY(model.Text(IDC_VIDEO_KBIT) != SharedTable().opening[*quorvel::FieldIndex(IDC_VIDEO_KBIT)]);
        COMPARE_TEXTS(TextsOf(*m_dialog), model.Texts());
    }

    // Keys that do not end the dialog: a control of the edit field's own,
    // and Space in a field, which is a character like any other.
    void otherKeysKeepTheDialogOpen() {
        QLineEdit* fps = Field(IDC_FPS);
        fps->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(fps, Qt::Key_Space);
        QTest::keyClick(fps, Qt::Key_Home);
        QTest::keyClick(fps, Qt::Key_Z, Qt::ControlModifier);  // undo
        QVERIFY(m_dialog->isVisible());
        QCOMPARE(fps->text(), QStringLiteral("25"));
    }

    void helpKey_data() {
        QTest::addColumn<int>("focus");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("asks");
        QTest::newRow("F1 in frames") << IDC_FRAMES << Qt::KeyboardModifiers() << true;
        QTest::newRow("F1 in disk space") << IDC_DISKSPACE << Qt::KeyboardModifiers() << true;
        QTest::newRow("F1 on Exit") << IDOK << Qt::KeyboardModifiers() << true;
        QTest::newRow("Shift+F1") << IDC_FRAMES << Qt::KeyboardModifiers(Qt::ShiftModifier) << false;
        QTest::newRow("Ctrl+F1") << IDC_FRAMES << Qt::KeyboardModifiers(Qt::ControlModifier) << false;
        QTest::newRow("Alt+F1") << IDOK << Qt::KeyboardModifiers(Qt::AltModifier) << false;
        QTest::newRow("Ctrl+Shift+F1")
            << IDC_GAIN << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier) << false;
    }
    void helpKey() {
        QFETCH(int, focus);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, asks);
        QWidget* target = m_dialog->ControlAt(IndexOf(focus));
        target->setFocus(Qt::OtherFocusReason);
        const FieldTexts before = TextsOf(*m_dialog);
        QTest::keyClick(target, Qt::Key_F1, modifiers);
        if (asks) {
            QCOMPARE(m_help.paths.size(), std::size_t{1});
            const QFileInfo executable(QCoreApplication::applicationFilePath());
            QCOMPARE(m_help.paths.front(),
                     executable.absolutePath() + QLatin1Char('/') + executable.fileName() + ".HLP");
        } else {
            QCOMPARE(m_help.paths.size(), std::size_t{0});
        }
        QVERIFY(m_dialog->isVisible());
        COMPARE_TEXTS(TextsOf(*m_dialog), before);
    }

    void helpThatCannotBeRequestedIsReported() {
        m_help.answer = false;
        QString title, text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        // Looks for the box from inside its own modal run, and closes it.
        std::function<void(int)> closeBox = [&](int triesLeft) {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) {
                if (triesLeft > 0)
                    QTimer::singleShot(10, m_dialog.get(), [&, triesLeft] { closeBox(triesLeft - 1); });
                return;
            }
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            QTest::keyClick(box, Qt::Key_Return);
        };
        Field(IDC_MINUTES)->setFocus(Qt::OtherFocusReason);
        QTimer::singleShot(0, m_dialog.get(), [&] { closeBox(500); });
        QTest::keyClick(Field(IDC_MINUTES), Qt::Key_F1);
        QCOMPARE(m_help.paths.size(), std::size_t{1});
        QCOMPARE(text, QStringLiteral("Die Hilfe konnte nicht aufgerufen werden."));
        QCOMPARE(title, QCoreApplication::applicationName());
        QCOMPARE(icon, QMessageBox::Warning);
        // Back in the dialog, which goes on working.
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(m_dialog->isVisible());
        QCOMPARE(m_dialog->focusWidget(), Field(IDC_MINUTES));
    }

    // A field read that fails inside a keystroke's recalculation: the failure
    // is reported once, the dialog stays open with nothing written, and the
    // next change recalculates as ever, so the busy guard was cleared.
    void aFailingRecalculationIsReportedAndTheDialogGoesOn() {
        quorvel::CMemoryCalculator model;
        model.Open();
        QLineEdit* disk = Field(IDC_DISKSPACE);
        const QString unreadable = QString::fromLatin1(kUnreadableText);
        TypeOver(disk, unreadable.chopped(1));
        model.Edit(IDC_DISKSPACE, unreadable.chopped(1).toStdString());
        COMPARE_TEXTS(TextsOf(*m_dialog), model.Texts());

        MessageBoxWatcher watcher;
        QTest::keyClick(disk, unreadable.back().toLatin1());
        QCOMPARE(watcher.boxes.size(), std::size_t{1});
        QCOMPARE(watcher.boxes.front().text, QStringLiteral(DIALOG_HANDLER_FAILED_TEXT));
        QCOMPARE(watcher.boxes.front().title, QCoreApplication::applicationName());
        QCOMPARE(watcher.boxes.front().icon, QMessageBox::Warning);
        QVERIFY(m_dialog->isVisible());
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(disk->text(), unreadable);
        FieldTexts expected = model.Texts();
        expected[*quorvel::FieldIndex(IDC_DISKSPACE)] = kUnreadableText;
        COMPARE_TEXTS(TextsOf(*m_dialog), expected);

        for (const char* text : {"6", "65", "650"}) model.Edit(IDC_DISKSPACE, text);
        TypeOver(disk, QStringLiteral("650"));
        COMPARE_TEXTS(TextsOf(*m_dialog), model.Texts());
        QVERIFY(model.Text(IDC_VIDEO_KBIT) != SharedTable().opening[*quorvel::FieldIndex(IDC_VIDEO_KBIT)]);
        QCOMPARE(watcher.boxes.size(), std::size_t{1});
    }

    // The opening fill fails at its first write, whose look at the field's
    // text cannot be had: the same box as a handler's failure, once, and the
    // dialog opens with the fields empty, nothing written, and goes on: the
    // next change recalculates as ever.
    void aFailingOpeningFillIsReportedAndTheDialogGoesOn() {
        m_dialog.reset();
        MessageBoxWatcher watcher;
        {
            const EveryFieldReadFails failing;
            m_dialog = std::make_unique<CCalculatorDialog>();
        }
        QCOMPARE(watcher.boxes.size(), std::size_t{1});
        QCOMPARE(watcher.boxes.front().text, QStringLiteral(DIALOG_HANDLER_FAILED_TEXT));
        QCOMPARE(watcher.boxes.front().title, QCoreApplication::applicationName());
        QCOMPARE(watcher.boxes.front().icon, QMessageBox::Warning);
        quorvel::CMemoryCalculator model;  // never filled
        COMPARE_TEXTS(TextsOf(*m_dialog), model.Texts());

        m_dialog->SetHelpRequest(m_help.Seam());
        m_dialog->show();
        QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
        QCOMPARE(QApplication::focusWidget(), Field(IDC_FRAMES));
        TypeOver(Field(IDC_MINUTES), QStringLiteral("90"));
        for (const char* text : {"9", "90"}) model.Edit(IDC_MINUTES, text);
        QVERIFY(model.Text(IDC_FRAMES) != "");
        COMPARE_TEXTS(TextsOf(*m_dialog), model.Texts());
        QCOMPARE(watcher.boxes.size(), std::size_t{1});
    }

    void aFailingHelpRequestIsReportedAndTheDialogGoesOn() {
        m_help.fails = true;
        MessageBoxWatcher watcher;
        Field(IDC_GAIN)->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(Field(IDC_GAIN), Qt::Key_F1);
        QCOMPARE(m_help.paths.size(), std::size_t{1});
        QCOMPARE(watcher.boxes.size(), std::size_t{1});
        QCOMPARE(watcher.boxes.front().text, QStringLiteral(DIALOG_HANDLER_FAILED_TEXT));
        QCOMPARE(watcher.boxes.front().title, QCoreApplication::applicationName());
        QCOMPARE(watcher.boxes.front().icon, QMessageBox::Warning);
        QVERIFY(m_dialog->isVisible());
        QCOMPARE(m_dialog->focusWidget(), Field(IDC_GAIN));
        // The next F1 asks again, once the dialog is active again (a window
        // manager gives it back the activation; the offscreen platform waits
        // to be asked).
        m_help.fails = false;
        m_dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
        QTest::keyClick(Field(IDC_GAIN), Qt::Key_F1);
        QCOMPARE(m_help.paths.size(), std::size_t{2});
        QCOMPARE(watcher.boxes.size(), std::size_t{1});
    }

    void helpFilePath_data() {
        QTest::addColumn<QString>("executable");
        QTest::addColumn<QString>("help");
        QTest::newRow("no extension") << "/usr/bin/quorvel"
                                      << "/usr/bin/quorvel.HLP";
        QTest::newRow("extension replaced") << "/opt/q/quorvel.bin"
                                            << "/opt/q/quorvel.HLP";
        QTest::newRow("last period only") << "/opt/q/quorvel.1.x"
                                          << "/opt/q/quorvel.1.HLP";
        QTest::newRow("period in a folder") << "/home/a.b/quorvel"
                                            << "/home/a.b/quorvel.HLP";
        QTest::newRow("no folder") << "quorvel"
                                   << "quorvel.HLP";
    }
    void helpFilePath() {
        QFETCH(QString, executable);
        QFETCH(QString, help);
        QCOMPARE(quorvel::qt::HelpFilePath(executable), help);
    }

    // Every control where the template puts it, in pixels converted from the
    // dialog's own font (the conversion's figures are dialog/'s tests').
    void geometryFollowsTheDialogUnits() {
        const quorvel::qt::CDialogUnits units = quorvel::qt::CDialogUnits::FromFont(m_dialog->fontMetrics());
        const QSize client = units.ToPixels(DIALOG_WIDTH, DIALOG_HEIGHT);
        QCOMPARE(m_dialog->size(), client);
        QCOMPARE(m_dialog->minimumSize(), client);
        QCOMPARE(m_dialog->maximumSize(), client);
        for (std::size_t i = 0; i < dialog::kControlCount; ++i) {
            const dialog::ControlSpec& spec = dialog::kControls[i];
            const QRect expected = units.ToPixels(spec.x, spec.y, spec.width, spec.height);
            QVERIFY2(m_dialog->ControlAt(i)->geometry() == expected,
                     qPrintable(QStringLiteral("control %1 (%2)").arg(i + 1).arg(ToQString(spec.text))));
        }
    }

    void noMinimiseOrMaximiseBox() {
        const Qt::WindowFlags flags = m_dialog->windowFlags();
        QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        QVERIFY(flags & Qt::WindowCloseButtonHint);
    }

    void controlsShowTheTemplate() {
        int groups = 0;
        for (std::size_t i = 0; i < dialog::kControlCount; ++i) {
            const dialog::ControlSpec& spec = dialog::kControls[i];
            QWidget* control = m_dialog->ControlAt(i);
            const QString text = ToQString(spec.text);
            const QString where = QStringLiteral("control %1").arg(i + 1);
            auto* label = qobject_cast<QLabel*>(control);
            switch (spec.set) {
                case dialog::StyleSet::GROUP:
                    QCOMPARE(qobject_cast<QGroupBox*>(control)->title(), text);
                    QCOMPARE(control->focusPolicy(), Qt::NoFocus);
                    ++groups;
                    break;
                case dialog::StyleSet::LABEL:
                    QVERIFY2(label && label->text() == text, qPrintable(where));
                    QCOMPARE(label->alignment(), Qt::AlignCenter);
                    QCOMPARE(label->frameShadow(), QFrame::Sunken);
                    QVERIFY(label->frameWidth() > 0);
                    QVERIFY(!label->wordWrap());
                    break;
                case dialog::StyleSet::FIELD: {
                    auto* field = qobject_cast<QLineEdit*>(control);
                    QVERIFY2(field, qPrintable(where));
                    QVERIFY(field->hasFrame());
                    QVERIFY(!field->isReadOnly());
                    QVERIFY(!field->validator());
                    QCOMPARE(field->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
                    QCOMPARE(field->accessibleName(), ToQString(*dialog::LabelTextFor(spec.id)));
                    QCOMPARE(field->accessibleName(), ToQString(dialog::kControls[i - 1].text));
                    break;
                }
                case dialog::StyleSet::NOTE:
                    QVERIFY2(label && label->text() == text, qPrintable(where));
                    QVERIFY(label->wordWrap());
                    QCOMPARE(label->textFormat(), Qt::PlainText);
                    QCOMPARE(label->alignment(), Qt::AlignLeft | Qt::AlignTop);
                    break;
                case dialog::StyleSet::RESULT:
                    QVERIFY2(label, qPrintable(where));
                    QCOMPARE(label->alignment(), Qt::AlignHCenter | Qt::AlignTop);
                    QCOMPARE(label->frameWidth(), 0);
                    break;
                case dialog::StyleSet::CONTACT:
                    QVERIFY2(label && label->text() == QStringLiteral(DIALOG_CONTACT_TEXT),
                             qPrintable(where));
                    QCOMPARE(label->alignment(), Qt::AlignRight | Qt::AlignTop);
                    break;
                case dialog::StyleSet::EXIT: {
                    auto* exit = qobject_cast<QPushButton*>(control);
                    QVERIFY2(exit && exit->text() == text, qPrintable(where));
                    QVERIFY(exit->isDefault());
                    break;
                }
            }
            if (spec.set != dialog::StyleSet::FIELD && spec.set != dialog::StyleSet::EXIT)
                QVERIFY2(!(control->focusPolicy() & Qt::TabFocus), qPrintable(where));
        }
        QCOMPARE(groups, 4);
    }

    void notesBreakAtLineFeedsAndWrapWords() {
        QLabel* note = Label(IDC_NOTE_AUDIO);
        const QString text = note->text();
        QCOMPARE(text.count(QLatin1Char('\n')), 2);
        // The last line is wider than the note, so it wraps onto more lines.
        const QString lastLine = text.section(QLatin1Char('\n'), -1);
        QVERIFY(note->fontMetrics().horizontalAdvance(lastLine) > note->width());
        QVERIFY(note->heightForWidth(note->width()) >= 4 * note->fontMetrics().lineSpacing());
    }
};

// What the Qt host adds to dialog/'s rules, with figures worked out by hand:
// the measurement of the font, and the wrapping into Qt's rectangles.
class DialogArithmeticTest : public QObject {
    Q_OBJECT

private slots:
    // The four values of a rectangle each in its place: the Exit button at
    // 80, 220, 91 x 14 units for the base units 6 x 13.
    void dialogUnitsWrapIntoQtRectangles() {
        const quorvel::qt::CDialogUnits units(6, 13);
        QCOMPARE(units.ToPixels(DIALOG_WIDTH, DIALOG_HEIGHT), QSize(377, 392));
        const dialog::ControlSpec& exit = *dialog::FindControl(IDOK);
        QCOMPARE(units.ToPixels(exit.x, exit.y, exit.width, exit.height), QRect(120, 358, 137, 23));
    }

    // The horizontal base unit is the average width of the 52 letters of both
    // cases, rounded, so it lies within half a pixel of it; the vertical one
    // is the font's height, neither its line spacing nor its point size.
    void baseUnitsMeasureTheFont_data() {
        QTest::addColumn<int>("pixelSize");
        QTest::newRow("the desktop's size") << 0;
        QTest::newRow("13 px") << 13;
        QTest::newRow("40 px") << 40;
    }
    void baseUnitsMeasureTheFont() {
        QFETCH(int, pixelSize);
        const CCalculatorDialog window;
        QFont font = window.font();
        if (pixelSize > 0) font.setPixelSize(pixelSize);
        const QFontMetrics metrics(font);
        const quorvel::qt::CDialogUnits units = quorvel::qt::CDialogUnits::FromFont(metrics);
        const int baseX = units.ToPixelsX(4);
        const int baseY = units.ToPixelsY(8);
        const int letterRun =
            metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
        const int excess = 52 * baseX - letterRun;
        QVERIFY2(-26 < excess && excess <= 26,
                 qPrintable(QStringLiteral("base unit %1 for a run of %2").arg(baseX).arg(letterRun)));
        QCOMPARE(baseY, metrics.height());
    }

    // A larger desktop font gives a larger window of the same proportions.
    void windowScalesWithTheFont() {
        const QFont original = QApplication::font();
        QFont large = original;
        large.setPixelSize(2 * QFontMetrics(original).height());
        QApplication::setFont(large);
        const CCalculatorDialog big;
        QApplication::setFont(original);
        const CCalculatorDialog normal;
        // The dialog keeps the desktop's size but may pick another family.
        QCOMPARE(big.font().pixelSize(), large.pixelSize());
        const quorvel::qt::CDialogUnits units = quorvel::qt::CDialogUnits::FromFont(QFontMetrics(big.font()));
        QCOMPARE(big.size(), units.ToPixels(DIALOG_WIDTH, DIALOG_HEIGHT));
        QVERIFY(big.width() > normal.width() * 3 / 2);
        QVERIFY(big.height() > normal.height() * 3 / 2);
    }

    // Each axis of the rectangles to its own centring, with the area's
    // offset: the two axes differ in every row.
    void centredPosition_data() {
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("position");
        QTest::newRow("second screen's offset")
            << QRect(1920, 0, 1280, 1024) << QSize(380, 390) << QPoint(2370, 317);
        QTest::newRow("taller than the area") << QRect(0, 24, 800, 300) << QSize(377, 392) << QPoint(211, 24);
        QTest::newRow("larger every way") << QRect(10, 20, 100, 100) << QSize(377, 392) << QPoint(10, 20);
    }
    void centredPosition() {
        QFETCH(QRect, area);
        QFETCH(QSize, size);
        QFETCH(QPoint, position);
        QCOMPARE(quorvel::qt::CentredPosition(area, size), position);
    }
};

// The adapter on its own: the core's writes and what reaches the dispatch.
class QtFieldWindowTest : public QObject {
    Q_OBJECT

private slots:
    void writesDeliverOneChangeEach_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("written");
        QTest::newRow("new text") << "25"
                                  << "30";
        QTest::newRow("equal text") << "25"
                                    << "25";
        QTest::newRow("emptied") << "25"
                                 << "";
        QTest::newRow("into an empty field") << ""
                                             << "150000";
        QTest::newRow("empty over empty") << ""
                                          << "";
    }
    void writesDeliverOneChangeEach() {
        QFETCH(QString, before);
        QFETCH(QString, written);
        QLineEdit fps(before), frames;
        QLabel bytes;
        quorvel::qt::CQtFieldWindow window;
        window.AddEditField(IDC_FPS, &fps);
        window.AddEditField(IDC_FRAMES, &frames);
        window.SetResultLabel(IDC_BYTES, &bytes);
        std::vector<std::pair<int, QString>> delivered;  // id, and the text when it arrived
        window.SetChangeListener([&](int id) { delivered.emplace_back(id, fps.text()); });
        QSignalSpy edited(&fps, &QLineEdit::textEdited);
        window.WriteFieldText(IDC_FPS, written.toStdString());
        QCOMPARE(fps.text(), written);
        QCOMPARE(delivered.size(), std::size_t{1});
        QCOMPARE(delivered.front().first, IDC_FPS);
        QCOMPARE(delivered.front().second, written);  // delivered once the text is in place
        QCOMPARE(edited.size(), 0);                   // and not a second time as an edit
        QCOMPARE(window.ReadFieldText(IDC_FPS), written.toStdString());
    }

    // A counting listener: each change, whatever made it, arrives once, with
    // the new text already in place.
    void everyChangeIsDeliveredOnce_data() { AddFieldChangeRows(); }
    void everyChangeIsDeliveredOnce() {
        QFETCH(int, row);
        const FieldChange& change = FieldChanges().at(static_cast<std::size_t>(row));
        QWidget window;
        auto* disk = new QLineEdit(QStringLiteral("754.39"), &window);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        disk->setFocus(Qt::OtherFocusReason);
        quorvel::qt::CQtFieldWindow fields;
        fields.AddEditField(IDC_DISKSPACE, disk);
        std::vector<std::pair<int, QString>> delivered;  // id, and the text when it arrived
        fields.SetChangeListener([&](int id) { delivered.emplace_back(id, disk->text()); });
        if (change.prepare) change.prepare(*disk);
        QCOMPARE(delivered.size(), std::size_t{change.prepared ? 1u : 0u});
        delivered.clear();
        change.change(*disk);
        QCOMPARE(disk->text(), change.after);
        QCOMPARE(delivered.size(), std::size_t{1});
        QCOMPARE(delivered.front().first, IDC_DISKSPACE);
        QCOMPARE(delivered.front().second, change.after);
    }

    void resultLabelAndUnknownIdsRaiseNothing() {
        QLineEdit fps;
        QLabel bytes;
        quorvel::qt::CQtFieldWindow window;
        window.AddEditField(IDC_FPS, &fps);
        window.SetResultLabel(IDC_BYTES, &bytes);
        int delivered = 0;
        window.SetChangeListener([&](int) { ++delivered; });
        window.WriteFieldText(IDC_BYTES, "791040000 Bytes");
        window.WriteFieldText(4711, "ignored");
        QCOMPARE(bytes.text(), QStringLiteral("791040000 Bytes"));
        QCOMPARE(window.ReadFieldText(IDC_BYTES), std::string("791040000 Bytes"));
        QCOMPARE(window.ReadFieldText(4711), std::string());
        QCOMPARE(delivered, 0);
    }

    void readingStopsAtTheFirstNul_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("read");
        QTest::newRow("plain") << "29.97" << QByteArray("29.97");
        QTest::newRow("NUL inside") << QString::fromUtf16(u"12\u00003") << QByteArray("12");
        QTest::newRow("not ASCII") << QString::fromUtf16(u"\u00a0150000")
                                   << QByteArray(
                                          "\xc2\xa0"
                                          "150000");
    }
    void readingStopsAtTheFirstNul() {
        QFETCH(QString, text);
        QFETCH(QByteArray, read);
        QLineEdit frames(text);
        quorvel::qt::CQtFieldWindow window;
        window.AddEditField(IDC_FRAMES, &frames);
        QCOMPARE(QByteArray::fromStdString(window.ReadFieldText(IDC_FRAMES)), read);
    }
};

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    int failures = 0;
    {
        CalculatorDialogTest dialogTest;
        failures += QTest::qExec(&dialogTest, argc, argv);
    }
    {
        DialogArithmeticTest arithmeticTest;
        failures += QTest::qExec(&arithmeticTest, argc, argv);
    }
    {
        QtFieldWindowTest fieldWindowTest;
        failures += QTest::qExec(&fieldWindowTest, argc, argv);
    }
    return failures == 0 ? 0 : 1;
}

#include "CalculatorDialogTest.moc"
