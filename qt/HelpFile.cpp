#include "qt/HelpFile.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

// Set by the build from the install folders; this is their usual layout.
#ifndef QUORVEL_HELP_PAGE_FROM_BINDIR
#define QUORVEL_HELP_PAGE_FROM_BINDIR "../share/doc/quorvel/quorvel.html"
#endif

namespace quorvel::qt {

QString HelpFilePath(const QString& executablePath) {
    const qsizetype nameStart = executablePath.lastIndexOf(QLatin1Char('/')) + 1;
    const qsizetype period = executablePath.lastIndexOf(QLatin1Char('.'));
    const qsizetype stemEnd = period >= nameStart ? period : executablePath.size();
    return executablePath.left(stemEnd) + QStringLiteral(".HLP");
}

QString HelpPagePath(const QString& executableFolder) {
    return QDir::cleanPath(executableFolder + QLatin1Char('/') + QStringLiteral(QUORVEL_HELP_PAGE_FROM_BINDIR));
}

QString HelpToOpen(const QString& helpFilePath, const QString& helpPagePath) {
    if (QFileInfo(helpFilePath).isFile()) return helpFilePath;
    if (QFileInfo(helpPagePath).isFile()) return helpPagePath;
    return {};
}

bool OpenHelpFile(const QString& path) {
    const QString help = HelpToOpen(path, HelpPagePath(QFileInfo(path).absolutePath()));
    return !help.isEmpty() && QDesktopServices::openUrl(QUrl::fromLocalFile(help));
}

}  // namespace quorvel::qt
