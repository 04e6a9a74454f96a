// The recalculation, the change dispatch and the start-up fill. It holds no
// figure: every call reads the fields afresh through the window.
#pragma once

#include "core/FieldWindow.h"
#include "core/RecalcKind.h"

namespace quorvel {

class CCalculator {
public:
    explicit CCalculator(CFieldWindow& window) : m_window(window) {}

    // Reads all nine fields, writes the ones that follow from the changed
    // one. Returns at once while a recalculation is already running, so the
    // change events of its own writes are dropped.
    void Recalculate(RecalcKind kind);

    // A field's change event: the recalculation bound to it. Other
    // identifiers, the byte-count label among them, are ignored.
    void OnFieldChange(int id);

    // The five opening writes; each sets off the recalculation of its field.
    void FillOpeningFigures();

    bool IsBusy() const { return m_bBusy; }

private:
    CFieldWindow& m_window;
    bool m_bBusy = false;
};

}  // namespace quorvel
