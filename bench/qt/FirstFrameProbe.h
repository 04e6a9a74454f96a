// For the start-up benchmark (bench/qt_startup.sh) only: when
// QUORVEL_BENCH_START_NS holds the CLOCK_REALTIME time in nanoseconds at which
// the process was launched, the window reports, once its first frame has been
// painted and flushed, the time since then and the peak resident memory, on
// standard output, and the application quits. Without the variable nothing
// happens. The shipped quorvel does not link it.
#pragma once

class QWidget;

namespace quorvel::bench {

void ReportFirstFrameIfAsked(QWidget& window);

}  // namespace quorvel::bench
