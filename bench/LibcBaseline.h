// The yardstick for the core's speed: the same conversions written the obvious
// way, on strtod, strtol and snprintf, and the core's own keystroke
// recalculation (core/Recalculation.h) run on them. Only the benchmarks use
// it; its rounding is the C library's, not the calculator's, which is fine
// for timing and nothing else.
#pragma once

#include <cstdint>
#include <string>

#include "core/FieldWindow.h"
#include "core/RecalcKind.h"

namespace quorvel::bench {

double LibcParseReal(const std::string& text);
std::int32_t LibcParseLong(const std::string& text);
std::string LibcFormatLong(std::int32_t value);
std::string LibcFormatMegabytes(double value);  // "%15.2lf", then trimmed
std::string LibcFormatBytes(std::int64_t value);

// The core's recalculation on these conversions, dropping the change events
// of its own writes with a busy flag as the core's calculator does.
class CLibcCalculator {
public:
    explicit CLibcCalculator(CFieldWindow& window) : m_window(window) {}
    void Recalculate(RecalcKind kind);
    void OnFieldChange(int id);

private:
    CFieldWindow& m_window;
    bool m_bBusy = false;
};

}  // namespace quorvel::bench
