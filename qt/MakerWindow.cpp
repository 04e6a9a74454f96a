#include "qt/MakerWindow.h"

#include <QFileInfo>

namespace quorvel::qt {

CMakerPanel* AddMaker(CCalculatorDialog& dialog, const QStringList& arguments) {
    CMakerPanel::Calculator calculator{
        .edit = [&dialog](int id, std::string_view text) { dialog.EditField(id, text); },
        .texts = [&dialog] { return dialog.Texts(); }};
    auto* maker = new CMakerPanel(std::move(calculator));
    dialog.AddBelow(maker);
    dialog.setAcceptDrops(true);
    dialog.installEventFilter(maker);
    QObject::connect(&dialog, &QDialog::finished, maker, &CMakerPanel::StopEncode);
    if (!arguments.isEmpty()) maker->ChooseVideo(QFileInfo(arguments.front()).absoluteFilePath());
    return maker;
}

}  // namespace quorvel::qt
