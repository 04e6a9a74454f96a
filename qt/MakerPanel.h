// The maker under the calculator: a video chosen (a file dialog, a drop, or
// `quorvel FILE`), a target with the upload limits and the discs, an ffmpeg
// profile and an output beside the source, then Make it fit, which runs the
// same probe, plan and encode as quorvel-cli --encode on a worker thread,
// with its progress, attempts and result. Choosing a video fills the
// calculator's frame rate and frames; the plan is made of the calculator's
// figures as they stand when Make it fit is pressed.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include <QWidget>

#include "core/Fields.h"

#include "fit/SourceFacts.h"

#include "encode/FitEncode.h"
#include "encode/VideoProbe.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QSocketNotifier;

namespace quorvel::encode {
class StopSwitch;
class TerminationSignals;
}  // namespace quorvel::encode

namespace quorvel::qt {

class CMakerPanel : public QWidget {
    Q_OBJECT

public:
    // The calculator's side: a field's text replaced as the user would, and
    // the ten texts as they stand.
    struct Calculator {
        std::function<void(int id, std::string_view text)> edit;
        std::function<FieldTexts()> texts;
    };

    explicit CMakerPanel(Calculator calculator, QWidget* parent = nullptr);
    // Stops a running encode and waits for it: nothing is left behind.
    ~CMakerPanel() override;

    // The video to make a file of, probed on the worker thread.
    void ChooseVideo(const QString& path);
    // Stops the encode, if one runs, and waits until it has cleaned up.
    void StopEncode();
    // An encode or a probe runs on the worker thread.
    bool Encoding() const { return m_worker.joinable(); }

signals:
    // Once the video chosen has been probed, whatever the probe found.
    void VideoRead();
    // Once an encode has ended, whatever its outcome, its result shown.
    void EncodeEnded();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowProgramsMissing();
    void OnProfileChanged();
    void OnTargetEdited();
    void ChooseVideoInDialog();
    void SaveAs();
    void MakeItFit();
    void OnProbed(const encode::ProbeOutcome& probe);
    void OnProgress(const encode::EncodeProgress& progress);
    void OnAttempt(int attempt, const encode::EncodeAttempt& figures);
    void OnEnded(const encode::FitEncodeOutcome& outcome);
    void SetEncoding(bool encoding);
    void ProposeOutput();
    void ShowInFolder();
    void CatchSignals();
    void ReleaseSignals();
    void OnSignal();

    Calculator m_calculator;
    QLabel* m_message = nullptr;
    QLineEdit* m_video = nullptr;
    QPushButton* m_chooseVideo = nullptr;
    QLineEdit* m_target = nullptr;
    QComboBox* m_presets = nullptr;
    QLabel* m_targetNote = nullptr;
    QComboBox* m_profile = nullptr;
    QLineEdit* m_output = nullptr;
    QPushButton* m_saveAs = nullptr;
    QPushButton* m_makeItFit = nullptr;
    QPushButton* m_cancel = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_timeLeft = nullptr;
    QListWidget* m_attempts = nullptr;
    QLabel* m_result = nullptr;
    QPushButton* m_showInFolder = nullptr;

    bool m_programsFound = false;
    std::optional<fit::SourceFacts> m_source;  // of the video chosen, once probed
    bool m_outputChosen = false;               // typed or saved as: no longer proposed
    std::int64_t m_targetBytes = 0;            // of the encode running or last run
    QString m_made;                            // the file last made
    std::unique_ptr<encode::StopSwitch> m_stop;
    // While an encode runs, a signal to the program stops it as Cancel does
    // and then ends the program by that signal, its files cleaned up.
    std::unique_ptr<encode::TerminationSignals> m_signals;
    QSocketNotifier* m_signalNotifier = nullptr;
    std::thread m_worker;
};

}  // namespace quorvel::qt
