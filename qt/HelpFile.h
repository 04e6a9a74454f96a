// The F1 request: the help file named like the executable, in its folder,
// with the extension ".HLP", handed to the desktop's handler for it.
#pragma once

#include <QString>

namespace quorvel::qt {

// The executable's path with its file name's extension (from the last period
// on) replaced by ".HLP", or ".HLP" appended when the name has none.
QString HelpFilePath(const QString& executablePath);

// Asks the desktop to open the file; false when no handler could be started.
// What the handler then does with a missing file is the desktop's business.
bool OpenHelpFile(const QString& path);

}  // namespace quorvel::qt
