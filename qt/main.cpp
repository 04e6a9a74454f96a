// quorvel: the calculator as a desktop dialog. Every way of closing the
// dialog ends the program alike, with status 0.
#include <QApplication>

#include "qt/CalculatorDialog.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    quorvel::qt::CCalculatorDialog dialog;
    dialog.exec();
    return 0;
}
