// The maker under the calculator, driven through the accessibility layer as
// a screen reader drives it, on the window the program opens for
// `quorvel FILE`, with the installed ffmpeg on short generated clips.
#include <csignal>
#include <cstdlib>
#include <string>
#include <tuple>

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>
#include <unistd.h>

#include "core/FieldIds.h"
#include "core/Fields.h"

#include "fit/SourceKeeping.h"

#include "dialog/DialogControls.h"

#include "qt/CalculatorDialog.h"
#include "qt/MakerPanel.h"
#include "qt/MakerTexts.h"
#include "qt/MakerWindow.h"
#include "qt/QtText.h"

#include "tests/common/TabOrder.h"

using quorvel::qt::AddMaker;
using quorvel::qt::CCalculatorDialog;
using quorvel::qt::CMakerPanel;
using quorvel::qt::ToQString;

namespace {

std::size_t IndexOf(int id) {
    return static_cast<std::size_t>(quorvel::dialog::FindControl(id) - quorvel::dialog::kControls);
}

constexpr int kEncodeWait = 120000;  // ms; the clips take a few seconds

// The control of that accessible name and role, anywhere under root.
QAccessibleInterface* Find(QAccessibleInterface* root, const QString& name, QAccessible::Role role) {
    if (root == nullptr) return nullptr;
    if (root->role() == role && root->text(QAccessible::Name) == name) return root;
    for (int i = 0; i < root->childCount(); ++i)
        if (QAccessibleInterface* found = Find(root->child(i), name, role)) return found;
    return nullptr;
}

QAccessibleInterface* Find(QWidget& window, const QString& name, QAccessible::Role role) {
    return Find(QAccessible::queryAccessibleInterface(&window), name, role);
}

// What the label of that text names: a combo box says its current text as
// its name, and is found by its label, as a screen reader relates them.
QAccessibleInterface* Labelled(QWidget& window, const QString& label) {
    QAccessibleInterface* found = Find(window, label, QAccessible::StaticText);
    if (found == nullptr) return nullptr;
    const auto relations = found->relations(QAccessible::Labelled);
    return relations.isEmpty() ? nullptr : relations.front().first;
}

// A press as the accessibility layer gives it: a click a moment later.
void Press(QWidget& window, const QString& name) {
    QAccessibleInterface* button = Find(window, name, QAccessible::Button);
    QVERIFY2(button != nullptr, qPrintable(name));
    QVERIFY2(button->state().disabled == false, qPrintable(name + QStringLiteral(" is disabled")));
    button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

bool Enabled(QWidget& window, const QString& name) {
    QAccessibleInterface* button = Find(window, name, QAccessible::Button);
    return button != nullptr && !button->state().disabled;
}

// A status line's text, the line found by its accessible name.
QString StatusText(QWidget& window, const QString& name) {
    QAccessibleInterface* line = Find(window, name, QAccessible::StaticText);
    if (line == nullptr) return QStringLiteral("<no %1>").arg(name);
    return qobject_cast<QLabel*>(line->object())->text();
}

QString FieldValue(QWidget& window, const QString& name) {
    QAccessibleInterface* field = Find(window, name, QAccessible::EditableText);
    return field == nullptr ? QStringLiteral("<no %1>").arg(name) : field->text(QAccessible::Value);
}

void SetFieldValue(QWidget& window, const QString& name, const QString& value) {
    QAccessibleInterface* field = Find(window, name, QAccessible::EditableText);
    QVERIFY2(field != nullptr, qPrintable(name));
    field->setText(QAccessible::Value, value);
}

QStringList Names(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Our children named ffmpeg, living or not yet waited for.
int FfmpegChildren() {
    int children = 0;
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly)) continue;
        const QString line = QString::fromUtf8(stat.readAll());
        const qsizetype close = line.lastIndexOf(QLatin1Char(')'));
        const QStringList after = line.mid(close + 2).split(QLatin1Char(' '));
        if (line.contains(QStringLiteral("(ffmpeg)")) && after.size() > 1 &&
            after[1].toLongLong() == getpid())
            ++children;
    }
    return children;
}

}  // namespace

class MakerTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void everyControlOfTheMakerHasAnAccessibleNameAndFollowsTheCalculatorInTabOrder();
    void makesOneFileBesideTheSourceThatFitsAndDecodes();
    void cancelInTheMiddleLeavesNothingAndTheWindowUsable();
    void closingTheWindowDuringAnEncodeStopsFfmpegAndLeavesNothing();
    void withoutFfmpegTheMakerSaysSoAndTheCalculatorWorks();
    void anOutputThatExistsIsRefusedAndLeftAsItIs();
    void aFileDroppedOnTheWindowIsChosen();
    void outcomeTexts_data();
    void outcomeTexts();

private:
    QString Clip() const { return m_sources.filePath(QStringLiteral("holiday.mp4")); }
    // Waits until the encode has begun its first pass.
    static void WaitForProgress(QWidget& window) {
        QTRY_VERIFY_WITH_TIMEOUT(!StatusText(window, QStringLiteral("Time left")).isEmpty(), kEncodeWait);
    }

    QTemporaryDir m_sources;
    QTemporaryDir m_temporary;  // TMPDIR, where the encode's private folder goes
    QByteArray m_savedPath;
};

// One clip for every test: 8 s of moving picture and a tone, long enough
// that an encode can be caught in its middle.
void MakerTest::initTestCase() {
    QVERIFY(m_sources.isValid() && m_temporary.isValid());
    m_savedPath = qgetenv("PATH");
    const int status = QProcess::execute(
        QStringLiteral("ffmpeg"),
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
         QStringLiteral("-i"), QStringLiteral("testsrc2=size=320x240:rate=25"), QStringLiteral("-f"),
         QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=frequency=440"),
         QStringLiteral("-t"), QStringLiteral("8"), QStringLiteral("-c:v"), QStringLiteral("libx264"),
         QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-c:a"), QStringLiteral("aac"),
         Clip()});
    QCOMPARE(status, 0);
    qputenv("TMPDIR", m_temporary.path().toUtf8());
}

void MakerTest::init() {
    qputenv("PATH", m_savedPath);
}

// Whatever a test made beside the clip goes; the clip stays.
void MakerTest::cleanup() {
    for (const QString& name : Names(m_sources.path()))
        if (name != QFileInfo(Clip()).fileName()) QFile::remove(m_sources.filePath(name));
}

// Each control of the maker has a name a screen reader says (a label's own
// text names it, a buddy label its control), and Tab reaches the maker
// after the calculator's nine fields and Exit, which keep their order.
void MakerTest::everyControlOfTheMakerHasAnAccessibleNameAndFollowsTheCalculatorInTabOrder() {
    CCalculatorDialog dialog;
    CMakerPanel* maker = AddMaker(dialog, {});
    const QList<QWidget*> controls = maker->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    QVERIFY(controls.size() >= 16);
    for (QWidget* control : controls) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
        QVERIFY2(accessible != nullptr && !accessible->text(QAccessible::Name).isEmpty(),
                 control->metaObject()->className());
    }

    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    const auto& tabOrder = quorvel::test_support::kTabOrder;
    dialog.ControlAt(IndexOf(tabOrder.front()))->setFocus(Qt::OtherFocusReason);
    for (std::size_t step = 1; step < tabOrder.size(); ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY2(QApplication::focusWidget() == dialog.ControlAt(IndexOf(tabOrder[step])),
                 qPrintable(QStringLiteral("step %1").arg(step)));
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(maker->isAncestorOf(QApplication::focusWidget()));
}

void MakerTest::makesOneFileBesideTheSourceThatFitsAndDecodes() {
    CCalculatorDialog dialog;
    CMakerPanel* maker = AddMaker(dialog, {Clip()});
    dialog.show();
    QTRY_VERIFY(!maker->Encoding());  // the probe read it
    QCOMPARE(FieldValue(dialog, QStringLiteral("Video")), Clip());
    // The probe's figures in the calculator: 8 s at 25 fps.
    QCOMPARE(FieldValue(dialog, QStringLiteral("Frames / sec:")), QStringLiteral("25"));
    QCOMPARE(FieldValue(dialog, QStringLiteral("Number of frames:")), QStringLiteral("200"));
    const QString made = m_sources.filePath(QStringLiteral("holiday-fit.mp4"));
    QCOMPARE(FieldValue(dialog, QStringLiteral("Output")), made);

    SetFieldValue(dialog, QStringLiteral("Target"), QStringLiteral("150 kB"));
    QSignalSpy ended(maker, &CMakerPanel::EncodeEnded);
    Press(dialog, QStringLiteral("Make it fit"));
    QTRY_VERIFY(!Enabled(dialog, QStringLiteral("Make it fit")));
    QVERIFY(ended.wait(kEncodeWait));

    QVERIFY2(
        StatusText(dialog, QStringLiteral("Result")).startsWith(QStringLiteral("Made holiday-fit.mp4: ")),
        qPrintable(StatusText(dialog, QStringLiteral("Result"))));
    QAccessibleInterface* attempts = Find(dialog, QStringLiteral("Attempts"), QAccessible::List);
    QVERIFY(attempts != nullptr && attempts->childCount() >= 1);
    QVERIFY2(attempts->child(0)->text(QAccessible::Name).startsWith(QStringLiteral("Attempt 1: video at ")),
             qPrintable(attempts->child(0)->text(QAccessible::Name)));
    QVERIFY(Enabled(dialog, QStringLiteral("Show in folder")));
    QCOMPARE(Names(m_sources.path()),
             (QStringList{QStringLiteral("holiday-fit.mp4"), QStringLiteral("holiday.mp4")}));
    QCOMPARE(Names(m_temporary.path()), QStringList{});
    const qint64 bytes = QFileInfo(made).size();
    QVERIFY2(bytes > 0 && bytes <= 150000, qPrintable(QString::number(bytes)));
    // Decoded whole: every frame read, no error said.
    QProcess ffprobe;
    ffprobe.start(
        QStringLiteral("ffprobe"),
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_frames"),
         QStringLiteral("-select_streams"), QStringLiteral("v:0"), QStringLiteral("-show_entries"),
         QStringLiteral("stream=nb_read_frames"), QStringLiteral("-of"), QStringLiteral("csv=p=0"), made});
    QVERIFY(ffprobe.waitForFinished(60000));
    QCOMPARE(ffprobe.exitCode(), 0);
    QCOMPARE(ffprobe.readAllStandardError(), QByteArray());
    QCOMPARE(ffprobe.readAllStandardOutput().trimmed(), QByteArray("200"));
    // The next file of the same video takes the next free name.
    QCOMPARE(FieldValue(dialog, QStringLiteral("Output")),
             m_sources.filePath(QStringLiteral("holiday-fit-2.mp4")));
}

void MakerTest::cancelInTheMiddleLeavesNothingAndTheWindowUsable() {
    // A file of that name stays as it is, and the output takes the next.
    QFile taken(m_sources.filePath(QStringLiteral("holiday-fit.mkv")));
    QVERIFY(taken.open(QIODevice::WriteOnly) && taken.write("kept") == 4);
    taken.close();
    CCalculatorDialog dialog;
    CMakerPanel* maker = AddMaker(dialog, {Clip()});
    dialog.show();
    QTRY_VERIFY(!maker->Encoding());  // the probe read it
    QAccessibleInterface* profile = Labelled(dialog, QStringLiteral("Profile"));
    QVERIFY(profile != nullptr);
    qobject_cast<QComboBox*>(profile->object())->setCurrentIndex(1);  // mkv
    QCOMPARE(FieldValue(dialog, QStringLiteral("Output")),
             m_sources.filePath(QStringLiteral("holiday-fit-2.mkv")));

    SetFieldValue(dialog, QStringLiteral("Target"), QStringLiteral("150 kB"));
    QSignalSpy ended(maker, &CMakerPanel::EncodeEnded);
    Press(dialog, QStringLiteral("Make it fit"));
    WaitForProgress(dialog);
    QVERIFY(ended.isEmpty());
    Press(dialog, QStringLiteral("Cancel"));
    QVERIFY(ended.wait(kEncodeWait));

    QCOMPARE(StatusText(dialog, QStringLiteral("Result")), QStringLiteral("Canceled: nothing written."));
    QCOMPARE(Names(m_sources.path()),
             (QStringList{QStringLiteral("holiday-fit.mkv"), QStringLiteral("holiday.mp4")}));
    QCOMPARE(Names(m_temporary.path()), QStringList{});
    QVERIFY(taken.open(QIODevice::ReadOnly));
    QCOMPARE(taken.readAll(), QByteArray("kept"));
    QCOMPARE(FfmpegChildren(), 0);
    QVERIFY(Enabled(dialog, QStringLiteral("Make it fit")));
    QVERIFY(!Enabled(dialog, QStringLiteral("Cancel")));
    QVERIFY(!Enabled(dialog, QStringLiteral("Show in folder")));
}

void MakerTest::closingTheWindowDuringAnEncodeStopsFfmpegAndLeavesNothing() {
    CCalculatorDialog dialog;
    CMakerPanel* maker = AddMaker(dialog, {Clip()});
    dialog.show();
    QTRY_VERIFY(!maker->Encoding());  // the probe read it
    SetFieldValue(dialog, QStringLiteral("Target"), QStringLiteral("150 kB"));
    Press(dialog, QStringLiteral("Make it fit"));
    WaitForProgress(dialog);
    QVERIFY(maker->Encoding());
    QVERIFY(dialog.close());  // the close box: the dialog's reject
    QVERIFY(!maker->Encoding());
    QCOMPARE(FfmpegChildren(), 0);
    QCOMPARE(Names(m_sources.path()), QStringList{QStringLiteral("holiday.mp4")});
    QCOMPARE(Names(m_temporary.path()), QStringList{});
}

void MakerTest::withoutFfmpegTheMakerSaysSoAndTheCalculatorWorks() {
    const QTemporaryDir empty;
    qputenv("PATH", empty.path().toUtf8());
    CCalculatorDialog dialog;
    AddMaker(dialog, {Clip()});
    dialog.show();
    QCOMPARE(
        StatusText(dialog, QStringLiteral("Maker message")),
        QStringLiteral("ffmpeg and ffprobe are not found in PATH: install the Debian package ffmpeg to make "
                       "files; the calculator works without them."));
    QVERIFY(!Enabled(dialog, QStringLiteral("Make it fit")));
    // The calculator recalculates as ever: 250 frames at 25 fps are 10 s.
    SetFieldValue(dialog, QStringLiteral("Frames / sec:"), QStringLiteral("25"));
    SetFieldValue(dialog, QStringLiteral("Number of frames:"), QStringLiteral("250"));
    QCOMPARE(FieldValue(dialog, QStringLiteral("and (sec):")), QStringLiteral("10"));
}

// Typed over the proposed name: refused before anything runs.
void MakerTest::anOutputThatExistsIsRefusedAndLeftAsItIs() {
    const QString taken = m_sources.filePath(QStringLiteral("mine.mp4"));
    QFile file(taken);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("mine") == 4);
    file.close();
    CCalculatorDialog dialog;
    CMakerPanel* maker = AddMaker(dialog, {Clip()});
    dialog.show();
    QTRY_VERIFY(!maker->Encoding());  // the probe read it
    SetFieldValue(dialog, QStringLiteral("Output"), taken);
    Press(dialog, QStringLiteral("Make it fit"));
    QTRY_COMPARE(StatusText(dialog, QStringLiteral("Result")),
                 QStringLiteral("Nothing written: %1 exists; choose another Output.").arg(taken));
    QVERIFY(!maker->Encoding());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("mine"));
}

// Anywhere on the window, as from a file manager: one local file.
void MakerTest::aFileDroppedOnTheWindowIsChosen() {
    CCalculatorDialog dialog;
    CMakerPanel* maker = AddMaker(dialog, {});
    dialog.show();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(Clip())});
    const QPoint where(dialog.width() / 2, 5);
    QDragEnterEvent enter(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&dialog, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(where), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&dialog, &drop);
    QTRY_VERIFY(!maker->Encoding());
    QCOMPARE(FieldValue(dialog, QStringLiteral("Video")), Clip());
    QCOMPARE(FieldValue(dialog, QStringLiteral("Number of frames:")), QStringLiteral("200"));
    QVERIFY(Enabled(dialog, QStringLiteral("Make it fit")));
}

void MakerTest::outcomeTexts_data() {
    using quorvel::encode::EncodeStatus;
    using quorvel::encode::FitEncodeOutcome;
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("expected");
    QTest::newRow("written in one attempt")
        << 0 << QStringLiteral("Made clip-fit.mp4: 97,000 bytes, 97.00 % of the target, 1 attempt, 4 s.");
    QTest::newRow("written in two")
        << 1
        << QStringLiteral("Made clip-fit.mp4: 99,500 bytes, 99.50 % of the target, 2 attempts, 1 min 1 s.");
    QTest::newRow("none fits")
        << 2 << QStringLiteral("Nothing written: no attempt came out at most the target, 100,000 bytes.");
    QTest::newRow("interrupted") << 3 << QStringLiteral("Canceled: nothing written.");
    QTest::newRow("failed")
        << 4
        << QStringLiteral("Nothing written: cannot run ffmpeg: not found in PATH (Debian package ffmpeg).");
    QTest::newRow("refused")
        << 5
        << QStringLiteral(
               "Nothing written: /videos/clip-fit.mp4 is a folder; give a file name as the Output.");
    QTest::newRow("kept as it is")
        << 6
        << QStringLiteral(
               "Already fits: clip-fit.mp4, 55,897 bytes, 55.90 % of the target; the video copied as "
               "it is, nothing encoded.");
    QTest::newRow("remuxed")
        << 7
        << QStringLiteral(
               "Already fits: clip-fit.mp4, 54,911 bytes, 54.91 % of the target; its streams copied "
               "unchanged into this container, nothing encoded.");
    QTest::newRow("encoded though it fits")
        << 8
        << QStringLiteral(
               "Made clip-fit.mp4: 97,000 bytes, 97.00 % of the target, 1 attempt, 4 s. (the source "
               "fits, but its h264 is not held: it is encoded.)");
}

void MakerTest::outcomeTexts() {
    using quorvel::encode::EncodeStatus;
    using quorvel::encode::FitEncodeOutcome;
    QFETCH(int, row);
    QFETCH(QString, expected);
    const quorvel::encode::EncodeAttempt attempt{250000, 97000, std::nullopt};
    FitEncodeOutcome outcomes[9];
    outcomes[0].status = outcomes[1].status = EncodeStatus::WRITTEN;
    outcomes[0].attempts = {attempt};
    outcomes[0].bytes = 97000;
    outcomes[0].sharePercent = 97;
    outcomes[0].seconds = 3.2;
    outcomes[1].attempts = {attempt, attempt};
    outcomes[1].bytes = 99500;
    outcomes[1].sharePercent = 99.5;
    outcomes[1].seconds = 60.01;
    outcomes[2].status = EncodeStatus::NONE_FITS;
    outcomes[3].status = EncodeStatus::INTERRUPTED;
    outcomes[3].interruptedBy = SIGINT;
    outcomes[4].status = EncodeStatus::FAILED;
    outcomes[4].error = "cannot run ffmpeg: not found in PATH (Debian package ffmpeg)";
    outcomes[5].status = EncodeStatus::REFUSED;
    outcomes[5].refusal = quorvel::encode::OutputRefusal::FOLDER;
    for (const auto& [index, bytes, keeping] : {std::tuple{6, 55897, quorvel::fit::SourceKeeping::COPY},
                                                {7, 54911, quorvel::fit::SourceKeeping::REMUX}}) {
        outcomes[index].status = EncodeStatus::WRITTEN;
        outcomes[index].bytes = bytes;
        outcomes[index].sharePercent = bytes / 1000.0;
        outcomes[index].sourceKeeping = keeping;
    }
    outcomes[8] = outcomes[0];
    outcomes[8].keepingNote = "the source fits, but its h264 is not held: it is encoded";
    QCOMPARE(ToQString(quorvel::qt::OutcomeText(outcomes[row], "/videos/clip-fit.mp4", 100000)), expected);
}

QTEST_MAIN(MakerTest)
#include "MakerTest.moc"
