// For the start-up benchmark (bench/qt_startup.sh): when QUORVEL_BENCH_START_NS
// holds the CLOCK_REALTIME time in nanoseconds at which the process was
// launched, the window reports, once its first frame has been painted and
// flushed, the time since then and the peak resident memory, on standard
// output, and the application quits. Without the variable nothing happens.
#pragma once

class QWidget;

namespace quorvel::qt {

void ReportFirstFrameIfAsked(QWidget& window);

}  // namespace quorvel::qt
