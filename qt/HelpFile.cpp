#include "qt/HelpFile.h"

#include <QDesktopServices>
#include <QUrl>

namespace quorvel::qt {

QString HelpFilePath(const QString& executablePath) {
    const qsizetype nameStart = executablePath.lastIndexOf(QLatin1Char('/')) + 1;
    const qsizetype period = executablePath.lastIndexOf(QLatin1Char('.'));
    const qsizetype stemEnd = period >= nameStart ? period : executablePath.size();
    return executablePath.left(stemEnd) + QStringLiteral(".HLP");
}

bool OpenHelpFile(const QString& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

}  // namespace quorvel::qt
