// quorvel: the calculator as a desktop dialog. Every way of closing the
// dialog ends the program alike, with status 0.
#include <QApplication>

#include "qt/CalculatorDialog.h"
#include "qt/FirstFrameProbe.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    quorvel::qt::CCalculatorDialog dialog;
    quorvel::qt::ReportFirstFrameIfAsked(dialog);
    dialog.exec();
    return 0;
}
