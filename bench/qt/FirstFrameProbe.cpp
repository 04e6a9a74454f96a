#include "bench/qt/FirstFrameProbe.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QObject>
#include <QTimer>
#include <QWidget>

namespace quorvel::bench {

namespace {

long long NowNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// VmHWM: the most resident memory the process has had so far.
long long PeakResidentKibibytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine())
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').front().toLongLong();
    return -1;
}

class CFirstFrameProbe : public QObject {
public:
    CFirstFrameProbe(long long startNanoseconds, QWidget& window)
        : QObject(&window), m_start(startNanoseconds) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        // The top-level window's first paint runs inside the synchronous
        // repaint of its first expose; a zero timer fires once the children
        // have painted too and the frame has been flushed to the display.
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] { Report(); });
        }
        return false;
    }

private:
    void Report() const {
        const double milliseconds = static_cast<double>(NowNanoseconds() - m_start) / 1e6;
        std::printf("first_frame_ms=%.3f peak_rss_kib=%lld\n", milliseconds, PeakResidentKibibytes());
        std::fflush(stdout);
        QCoreApplication::exit(0);
    }

    long long m_start;
};

}  // namespace

void ReportFirstFrameIfAsked(QWidget& window) {
    const char* start = std::getenv("QUORVEL_BENCH_START_NS");
    if (!start || !*start) return;
    window.installEventFilter(new CFirstFrameProbe(std::atoll(start), window));
}

}  // namespace quorvel::bench
