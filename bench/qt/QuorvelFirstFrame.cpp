// The start-up benchmark's measured program (bench/qt_startup.sh): quorvel's
// own dialog and main(), with the first-frame report that the shipped
// program leaves out.
#include <QApplication>

#include "qt/CalculatorDialog.h"

#include "bench/qt/FirstFrameProbe.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    quorvel::qt::CCalculatorDialog dialog;
    quorvel::bench::ReportFirstFrameIfAsked(dialog);
    dialog.exec();
    return 0;
}
