// The F1 request: the help file named like the executable, in its folder,
// with the extension ".HLP", where one exists; else the HTML help page
// installed with the program. The one chosen goes to the desktop's handler.
#pragma once

#include <QString>

namespace quorvel::qt {

// The executable's path with its file name's extension (from the last period
// on) replaced by ".HLP", or ".HLP" appended when the name has none.
QString HelpFilePath(const QString& executablePath);

// The HTML help page as installed: share/doc/quorvel/quorvel.html beside the
// bin folder that holds the executable (or the help file named after it).
QString HelpPagePath(const QString& executableFolder);

// What F1 shows for the help file at helpFilePath: that file where it exists,
// else the page at helpPagePath where that exists, else nothing (empty).
QString HelpToOpen(const QString& helpFilePath, const QString& helpPagePath);

// Hands the help file at path, or failing that the HTML help page from the
// same folder's installation, to the desktop; false when neither exists or
// no handler could be started.
bool OpenHelpFile(const QString& path);

}  // namespace quorvel::qt
