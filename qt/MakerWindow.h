// The program's window: the calculator dialog with the maker under it, and
// the file the program was opened with (`quorvel FILE`, as a file manager's
// "Open with" runs it) chosen. Closing the window stops an encode and waits
// for it to clean up.
#pragma once

#include <QStringList>

#include "qt/CalculatorDialog.h"
#include "qt/MakerPanel.h"

namespace quorvel::qt {

// arguments are the program's, without its name: the first, where given,
// is the video chosen.
CMakerPanel* AddMaker(CCalculatorDialog& dialog, const QStringList& arguments);

}  // namespace quorvel::qt
