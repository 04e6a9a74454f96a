#include "core/Calculator.h"

#include <string>
#include <string_view>

#include "core/CoreConversions.h"
#include "core/Fields.h"
#include "core/Recalculation.h"

namespace quorvel {
namespace {

// Clears the busy flag however the recalculation is left.
class BusyScope {
public:
    explicit BusyScope(bool& busy) : m_busy(busy) { m_busy = true; }
    ~BusyScope() { m_busy = false; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    bool& m_busy;
};

}  // namespace

void CCalculator::Recalculate(RecalcKind kind) {
    if (m_bBusy) return;  // a change event of our own write: dropped
    BusyScope busy(m_bBusy);

    RecalculateFields<CoreConversions>(m_window, kind);
}

void CCalculator::OnFieldChange(int id) {
    if (const auto kind = KindForField(id)) Recalculate(*kind);
}

void CCalculator::FillOpeningFigures() {
    // Each write recalculates before the next.
    for (const OpeningFigure& figure : kOpeningFigures) m_window.WriteFieldText(figure.id, figure.text);
}

}  // namespace quorvel
