#include "bench/LibcBaseline.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/Fields.h"
#include "core/Recalculation.h"

namespace quorvel::bench {

namespace {

std::int32_t Wrap(std::int64_t value) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
}

std::int32_t LibcTruncToLong(double value) {
    if (!std::isfinite(value) || std::fabs(value) >= 0x1p63) return 0;
    return Wrap(static_cast<std::int64_t>(value));
}

std::int64_t LibcTruncToLongLong(double value) {
    if (!std::isfinite(value) || std::fabs(value) >= 0x1p63) return 0;
    return static_cast<std::int64_t>(value);
}

}  // namespace

double LibcParseReal(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

std::int32_t LibcParseLong(const std::string& text) { return Wrap(std::strtol(text.c_str(), nullptr, 10)); }

std::string LibcFormatLong(std::int32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%ld", static_cast<long>(value));
    return text;
}

std::string LibcFormatMegabytes(double value) {
    char text[400];
    std::snprintf(text, sizeof text, "%15.2lf", value);
    std::string_view trimmed = text;
    while (!trimmed.empty() && trimmed.front() == ' ') trimmed.remove_prefix(1);
    while (!trimmed.empty() && trimmed.back() == ' ') trimmed.remove_suffix(1);
    return std::string(trimmed);
}

std::string LibcFormatBytes(std::int64_t value) {
    char text[32];
    std::snprintf(text, sizeof text, "%lld Bytes", static_cast<long long>(value));
    return text;
}

void CLibcCalculator::OnFieldChange(int id) {
    if (const auto kind = KindForField(id)) Recalculate(*kind);
}

namespace {

struct LibcConversions {
    static std::int32_t ParseLong(const std::string& text) { return LibcParseLong(text); }
    static double ParseReal(const std::string& text) { return LibcParseReal(text); }
    static std::int32_t TruncToLong(double value) { return LibcTruncToLong(value); }
    static std::int64_t TruncToLongLong(double value) { return LibcTruncToLongLong(value); }
    static std::string FormatLong(std::int32_t value) { return LibcFormatLong(value); }
    static std::string FormatMegabytes(double value) { return LibcFormatMegabytes(value); }
    static std::string FormatBytes(std::int64_t value) { return LibcFormatBytes(value); }
};

}  // namespace

void CLibcCalculator::Recalculate(RecalcKind kind) {
    if (m_bBusy) return;
    m_bBusy = true;
    RecalculateFields<LibcConversions>(m_window, kind);
    m_bBusy = false;
}

}  // namespace quorvel::bench
