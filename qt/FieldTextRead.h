// The dialog's one read of a field's text, the step that needs memory for a
// copy of it: the calculator's reads, and a write's look at the text before
// and after. quorvel links FieldTextRead.cpp, which asks the line edit; the
// dialog's tests link one that fails on a chosen text instead.
#pragma once

class QLineEdit;
class QString;

namespace quorvel::qt {

QString ReadLineEditText(const QLineEdit& field);

}  // namespace quorvel::qt
