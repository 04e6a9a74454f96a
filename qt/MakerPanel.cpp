#include "qt/MakerPanel.h"

#include <utility>

#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QUrl>

#include "core/FieldIds.h"

#include "fit/ContainerProfile.h"
#include "fit/FitBlock.h"
#include "fit/FitSettings.h"
#include "fit/MadeName.h"
#include "fit/MediaPresets.h"
#include "fit/TargetSize.h"
#include "fit/UploadLimits.h"

#include "encode/BlockEncode.h"
#include "encode/OutputPlace.h"
#include "encode/StopSwitch.h"
#include "encode/TerminationSignals.h"
#include "encode/VideoProbe.h"

#include "qt/MakerTexts.h"
#include "qt/QtText.h"

namespace quorvel::qt {

namespace {

// Numbers past this are not tried: a folder with that many made files of
// one video gets the last, refused as existing when Make it fit is pressed.
constexpr int kLargestNameNumber = 999;

// As a shell reports a death by a signal, with quorvel-cli's last words.
constexpr int kExitSignalBase = 128;
constexpr const char* kInterruptedLine = "quorvel: interrupted; no file written\n";

QString FromStd(const std::string& text) {
    return ToQString(text);
}

std::string ToStd(const QString& text) {
    return text.toStdString();
}

QLabel* StatusLabel(const QString& name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAccessibleName(name);
    return label;
}

QPushButton* Button(const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setAutoDefault(false);  // Enter stays the dialog's Exit
    return button;
}

// The ffmpeg profile a combo box row stands for.
const fit::ContainerProfile& ProfileAt(int row) {
    const auto profiles = fit::ContainerProfilesMadeBy(fit::ProfileMaker::FFMPEG);
    return profiles[static_cast<std::size_t>(std::clamp<int>(row, 0, static_cast<int>(profiles.size()) - 1))];
}

}  // namespace

CMakerPanel::CMakerPanel(Calculator calculator, QWidget* parent)
    : QWidget(parent), m_calculator(std::move(calculator)) {
    auto* grid = new QGridLayout(this);
    int row = 0;
    // A label that names its control for the accessibility layer too.
    const auto labelled = [&](const QString& text, QWidget* control, QWidget* beside = nullptr) {
        auto* label = new QLabel(text, this);
        label->setBuddy(control);
        control->setAccessibleName(QString(text).remove(QLatin1Char('&')));
        grid->addWidget(label, row, 0);
        if (beside == nullptr) {
            grid->addWidget(control, row, 1, 1, 2);
        } else {
            grid->addWidget(control, row, 1);
            grid->addWidget(beside, row, 2);
        }
        ++row;
    };

    m_message = StatusLabel(QStringLiteral("Maker message"), this);
    grid->addWidget(m_message, row++, 0, 1, 3);

    m_video = new QLineEdit(this);
    m_video->setReadOnly(true);
    m_video->setPlaceholderText(QStringLiteral("choose a video or drop one here"));
    m_chooseVideo = Button(QStringLiteral("Video…"), this);
    m_chooseVideo->setAccessibleName(QStringLiteral("Choose a video"));
    labelled(QStringLiteral("Video"), m_video, m_chooseVideo);

    // The target as the one reader takes it, with the page's presets beside it.
    m_target = new QLineEdit(this);
    m_target->setPlaceholderText(QStringLiteral("the dialog's disk space"));
    m_presets = new QComboBox(this);
    m_presets->setAccessibleName(QStringLiteral("Target from the presets"));
    m_presets->addItem(QStringLiteral("Presets"));
    for (const fit::UploadLimit& limit : fit::kUploadLimits)
        m_presets->addItem(ToQString(limit.label) + QStringLiteral(": ") + ToQString(limit.publishedLimit),
                           ToQString(limit.key));
    m_presets->insertSeparator(m_presets->count());
    for (const fit::MediaPreset& medium : fit::kMediaPresets)
        m_presets->addItem(ToQString(medium.name), ToQString(medium.key));
    labelled(QStringLiteral("&Target"), m_target, m_presets);
    m_targetNote = StatusLabel(QStringLiteral("Target reading"), this);
    grid->addWidget(m_targetNote, row++, 1, 1, 2);

    m_profile = new QComboBox(this);
    for (const fit::ContainerProfile& profile : fit::ContainerProfilesMadeBy(fit::ProfileMaker::FFMPEG))
        m_profile->addItem(ToQString(profile.key) + QStringLiteral(" (") + ToQString(profile.label) +
                           QStringLiteral(")"));
    labelled(QStringLiteral("&Profile"), m_profile);

    m_output = new QLineEdit(this);
    m_saveAs = Button(QStringLiteral("Save as…"), this);
    m_saveAs->setAccessibleName(QStringLiteral("Save as"));
    labelled(QStringLiteral("&Output"), m_output, m_saveAs);

    auto* buttons = new QHBoxLayout;
    m_makeItFit = Button(QStringLiteral("Make it fit"), this);
    m_cancel = Button(QStringLiteral("Cancel"), this);
    m_cancel->setEnabled(false);
    buttons->addWidget(m_makeItFit);
    buttons->addWidget(m_cancel);
    buttons->addStretch();
    grid->addLayout(buttons, row++, 0, 1, 3);

    m_progress = new QProgressBar(this);
    m_progress->setRange(0, 1000);
    m_progress->setValue(0);
    m_progress->setAccessibleName(QStringLiteral("Progress"));
    grid->addWidget(m_progress, row++, 0, 1, 3);
    m_timeLeft = StatusLabel(QStringLiteral("Time left"), this);
    grid->addWidget(m_timeLeft, row++, 0, 1, 3);
    // Three lines in view, as most encodes take one to three attempts; more scroll.
    m_attempts = new QListWidget(this);
    m_attempts->setAccessibleName(QStringLiteral("Attempts"));
    m_attempts->setFocusPolicy(Qt::NoFocus);
    m_attempts->setSelectionMode(QAbstractItemView::NoSelection);
    m_attempts->setFixedHeight(3 * m_attempts->fontMetrics().lineSpacing() + 2 * m_attempts->frameWidth() +
                               6);
    grid->addWidget(m_attempts, row++, 0, 1, 3);
    m_result = StatusLabel(QStringLiteral("Result"), this);
    m_showInFolder = Button(QStringLiteral("Show in folder"), this);
    m_showInFolder->setEnabled(false);
    grid->addWidget(m_result, row, 0, 1, 2);
    grid->addWidget(m_showInFolder, row++, 2);

    connect(m_chooseVideo, &QPushButton::clicked, this, &CMakerPanel::ChooseVideoInDialog);
    connect(m_presets, &QComboBox::activated, this, [this](int index) {
        const QString key = m_presets->itemData(index).toString();
        if (key.isEmpty()) return;
        m_target->setText(key);
        OnTargetEdited();
        m_presets->setCurrentIndex(0);
    });
    connect(m_target, &QLineEdit::textChanged, this, &CMakerPanel::OnTargetEdited);
    connect(m_profile, &QComboBox::currentIndexChanged, this, &CMakerPanel::OnProfileChanged);
    connect(m_output, &QLineEdit::textEdited, this, [this] { m_outputChosen = true; });
    connect(m_saveAs, &QPushButton::clicked, this, &CMakerPanel::SaveAs);
    connect(m_makeItFit, &QPushButton::clicked, this, &CMakerPanel::MakeItFit);
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (m_stop) m_stop->Raise();
    });
    connect(m_showInFolder, &QPushButton::clicked, this, &CMakerPanel::ShowInFolder);

    // Both tools from PATH, as the encode runs them.
    m_programsFound = !QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty() &&
                      !QStandardPaths::findExecutable(QStringLiteral("ffprobe")).isEmpty();
    if (!m_programsFound) ShowProgramsMissing();
    SetEncoding(false);
}

CMakerPanel::~CMakerPanel() {
    StopEncode();
}

void CMakerPanel::ShowProgramsMissing() {
    m_message->setText(
        QStringLiteral("ffmpeg and ffprobe are not found in PATH: install the Debian package ffmpeg to make "
                       "files; the calculator works without them."));
}

// A probe running is waited for: it ends within its time limit.
void CMakerPanel::StopEncode() {
    if (!m_worker.joinable()) return;
    if (m_stop) m_stop->Raise();
    m_worker.join();
    ReleaseSignals();
}

void CMakerPanel::CatchSignals() {
    m_signals = std::make_unique<encode::TerminationSignals>();
    if (m_signals->WakeDescriptor() < 0) return;
    m_signalNotifier = new QSocketNotifier(m_signals->WakeDescriptor(), QSocketNotifier::Read, this);
    connect(m_signalNotifier, &QSocketNotifier::activated, this, &CMakerPanel::OnSignal);
}

void CMakerPanel::ReleaseSignals() {
    delete m_signalNotifier;
    m_signalNotifier = nullptr;
    m_signals.reset();
}

void CMakerPanel::OnSignal() {
    const int signal = m_signals ? m_signals->Caught() : 0;
    if (signal == 0) return;
    StopEncode();
    (void)encode::TerminationSignals::EndRun(kExitSignalBase + signal, kInterruptedLine);
}

// A drop of one local file anywhere on the window chooses it.
bool CMakerPanel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::Drop) {
        auto* drop = static_cast<QDropEvent*>(event);
        const QList<QUrl> urls = drop->mimeData()->urls();
        if (urls.size() != 1 || !urls.front().isLocalFile() || Encoding()) return false;
        drop->acceptProposedAction();
        if (event->type() == QEvent::Drop) ChooseVideo(urls.front().toLocalFile());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void CMakerPanel::ChooseVideoInDialog() {
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Video"), QString(),
                                                      QStringLiteral("Videos (*.mp4 *.mkv *.webm *.mov *.avi "
                                                                     "*.m4v *.mpg *.mpeg *.ts *.wmv *.flv);;"
                                                                     "All files (*)"));
    if (!path.isEmpty()) ChooseVideo(path);
}

// The probe runs on the worker thread, as a long file takes ffprobe a while
// to read whole; what it found comes back to OnProbed.
void CMakerPanel::ChooseVideo(const QString& path) {
    if (Encoding()) return;
    m_video->setText(path);
    m_source.reset();
    m_result->clear();
    m_attempts->clear();
    m_showInFolder->setEnabled(false);
    SetEncoding(false);
    if (!m_programsFound) return;
    m_message->setText(QStringLiteral("Reading ") + QFileInfo(path).fileName() + QStringLiteral("…"));
    m_chooseVideo->setEnabled(false);
    setAcceptDrops(false);
    m_worker = std::thread([this, file = ToStd(path)] {
        const encode::ProbeOutcome probe = encode::ProbeVideo(file);
        QMetaObject::invokeMethod(
            this, [this, probe] { OnProbed(probe); }, Qt::QueuedConnection);
    });
}

// What the probe found fills the calculator as quorvel-cli --probe does: the
// rate first, so that the frames then set the clip's length at that rate.
void CMakerPanel::OnProbed(const encode::ProbeOutcome& probe) {
    if (m_worker.joinable()) m_worker.join();
    // The probe caught a signal meant to end the program: it ends by it now.
    if (probe.interruptedBy != 0)
        (void)encode::TerminationSignals::EndRun(kExitSignalBase + probe.interruptedBy, kInterruptedLine);
    if (!probe.ok) {
        m_message->setText(QFileInfo(m_video->text()).fileName() + QStringLiteral(": ") +
                           FromStd(probe.error));
    } else {
        m_message->clear();
        m_calculator.edit(IDC_FPS, probe.framesPerSecond);
        m_calculator.edit(IDC_FRAMES, probe.frames);
        m_source = probe.source;
        m_outputChosen = false;
        ProposeOutput();
    }
    SetEncoding(false);
    emit VideoRead();
}

// Beside the source, named after it in the profile's extension, in the
// first name that no file has.
void CMakerPanel::ProposeOutput() {
    if (m_outputChosen || m_video->text().isEmpty()) return;
    const QFileInfo source(m_video->text());
    const std::string extension(ProfileAt(m_profile->currentIndex()).extensions.front());
    QString candidate;
    for (int number = 1; number <= kLargestNameNumber; ++number) {
        candidate =
            source.dir().filePath(FromStd(fit::MadeFileName(ToStd(source.fileName()), extension, number)));
        if (!QFileInfo::exists(candidate)) break;
    }
    m_output->setText(candidate);
}

void CMakerPanel::OnProfileChanged() {
    ProposeOutput();
}

void CMakerPanel::OnTargetEdited() {
    const std::string text = ToStd(m_target->text());
    if (text.empty()) {
        m_targetNote->clear();
        return;
    }
    if (!fit::ParseTargetSize(text)) {
        m_targetNote->setText(QStringLiteral("\"") + m_target->text() + QStringLiteral("\" ") +
                              FromStd(fit::TargetRefusal(text)));
        return;
    }
    m_targetNote->setText(FromStd(fit::TargetReadingNote(text)));
}

void CMakerPanel::SaveAs() {
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save as"), m_output->text());
    if (path.isEmpty()) return;
    m_output->setText(path);
    m_outputChosen = true;
}

// The button pressed hands the keyboard focus to the other one, so that a
// disabled button does not send it back to the calculator's first field.
void CMakerPanel::SetEncoding(bool encoding) {
    QPushButton* pressed = encoding ? m_makeItFit : m_cancel;
    QPushButton* other = encoding ? m_cancel : m_makeItFit;
    const bool focused = pressed->hasFocus();
    m_cancel->setEnabled(encoding);
    m_makeItFit->setEnabled(!encoding && m_programsFound && m_source.has_value());
    if (focused && other->isEnabled()) other->setFocus(Qt::OtherFocusReason);
    for (QWidget* control : {static_cast<QWidget*>(m_chooseVideo), static_cast<QWidget*>(m_target),
                             static_cast<QWidget*>(m_presets), static_cast<QWidget*>(m_profile),
                             static_cast<QWidget*>(m_output), static_cast<QWidget*>(m_saveAs)})
        control->setEnabled(!encoding);
    setAcceptDrops(!encoding);
}

// The plan of the calculator's figures as they stand, at the target typed
// (none: the dialog's disk space), in the profile chosen; then the encode on
// a worker thread, its reports queued back to this one.
void CMakerPanel::MakeItFit() {
    if (Encoding() || !m_source) return;
    const std::string targetText = ToStd(m_target->text());
    const fit::ContainerProfile& profile = ProfileAt(m_profile->currentIndex());
    fit::FitSettingsTexts settingsTexts{.container = profile.key};
    if (!targetText.empty()) settingsTexts.target = targetText;
    const fit::FitSettingsReading reading = fit::ReadFitSettings(settingsTexts);
    if (!reading.settings) {
        m_result->setText(FromStd(fit::RefusalMessage(reading.refusals.front(), "Target", "\"")));
        return;
    }
    const std::string input = ToStd(m_video->text());
    const std::string output = ToStd(m_output->text());
    // Before the plan, so that a refusal is said at once, as quorvel-cli says it.
    if (const encode::OutputRefusal refusal = encode::RefuseOutput(input, output, false);
        !output.empty() && refusal != encode::OutputRefusal::NONE) {
        m_result->setText(FromStd(OutputRefusalText(refusal, output)));
        return;
    }
    const fit::FitRequest request{.targetBytes = reading.settings->targetBytes,
                                  .profile = &profile,
                                  .marginPercent = reading.settings->marginPercent,
                                  .commands = false,
                                  .input = input,
                                  .output = output,
                                  .source = &*m_source};
    const fit::FitBlock block = fit::MakeFitBlock(m_calculator.texts(), request);
    m_attempts->clear();
    m_showInFolder->setEnabled(false);
    if (block.result.status != fit::FitStatus::FITS) {
        m_result->setText(FromStd(block.plan));
        return;
    }
    if (output.empty()) {
        m_result->setText(QStringLiteral("Nothing written: give an Output."));
        return;
    }
    m_targetBytes = block.result.targetBytes;
    m_result->setText(QStringLiteral("Making ") + QFileInfo(m_output->text()).fileName() +
                      QStringLiteral("…"));
    m_progress->setValue(0);
    m_timeLeft->clear();
    m_stop = std::make_unique<encode::StopSwitch>();
    CatchSignals();
    SetEncoding(true);

    encode::FitEncodeObserver observer;
    observer.onProgress = [this](const encode::EncodeProgress& progress) {
        QMetaObject::invokeMethod(
            this, [this, progress] { OnProgress(progress); }, Qt::QueuedConnection);
    };
    observer.onAttempt = [this](int attempt, const encode::EncodeAttempt& figures,
                                const fit::AttemptDecision&) {
        QMetaObject::invokeMethod(
            this, [this, attempt, figures] { OnAttempt(attempt, figures); }, Qt::QueuedConnection);
    };
    m_worker = std::thread([this, encodeRequest = encode::BlockEncodeRequest(block, input, output, false),
                            observer, stop = m_stop.get()] {
        const encode::FitEncodeOutcome outcome = encode::RunFitEncode(encodeRequest, observer, *stop);
        QMetaObject::invokeMethod(
            this, [this, outcome] { OnEnded(outcome); }, Qt::QueuedConnection);
    });
}

// The bar runs over both passes of the attempt.
void CMakerPanel::OnProgress(const encode::EncodeProgress& progress) {
    const double share = (progress.pass - 1 + std::clamp(progress.shareDone, 0.0, 1.0)) / 2;
    m_progress->setValue(static_cast<int>(share * m_progress->maximum()));
    m_timeLeft->setText(FromStd(ProgressText(progress)));
}

void CMakerPanel::OnAttempt(int attempt, const encode::EncodeAttempt& figures) {
    const QString line = FromStd(AttemptLine(attempt, figures, m_targetBytes));
    m_attempts->addItem(line);
    m_attempts->scrollToBottom();
}

void CMakerPanel::OnEnded(const encode::FitEncodeOutcome& outcome) {
    if (m_worker.joinable()) m_worker.join();
    ReleaseSignals();
    m_stop.reset();
    const bool written = outcome.status == encode::EncodeStatus::WRITTEN;
    m_made = written ? m_output->text() : QString();
    m_result->setText(FromStd(OutcomeText(outcome, ToStd(m_output->text()), m_targetBytes)));
    m_showInFolder->setEnabled(written);
    m_progress->setValue(written ? m_progress->maximum() : 0);
    m_timeLeft->clear();
    SetEncoding(false);
    // The next Make it fit of the same video writes a new file, never this one.
    if (written) ProposeOutput();
    emit EncodeEnded();
}

void CMakerPanel::ShowInFolder() {
    if (m_made.isEmpty()) return;
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(m_made).absolutePath()));
}

}  // namespace quorvel::qt
