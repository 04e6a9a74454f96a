// quorvel: the calculator as a desktop dialog, with the maker under it;
// `quorvel FILE` opens it with FILE chosen. Every way of closing the dialog
// ends the program alike, with status 0, once an encode has stopped.
#include <QApplication>

#include "qt/CalculatorDialog.h"
#include "qt/MakerWindow.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    quorvel::qt::CCalculatorDialog dialog;
    quorvel::qt::AddMaker(dialog, QApplication::arguments().mid(1));
    dialog.exec();
    return 0;
}
