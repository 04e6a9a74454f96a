// The baseline for bench/qt_startup.sh: an empty QDialog of quorvel's size,
// shown modally, that reports its first frame the same way.
#include <QApplication>
#include <QDialog>

#include "dialog/DialogTemplate.h"

#include "qt/DialogUnits.h"

#include "bench/qt/FirstFrameProbe.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Bare dialog"));
    const auto units = quorvel::qt::CDialogUnits::FromFont(dialog.fontMetrics());
    dialog.setFixedSize(units.ToPixels(DIALOG_WIDTH, DIALOG_HEIGHT));
    quorvel::bench::ReportFirstFrameIfAsked(dialog);
    dialog.exec();
    return 0;
}
