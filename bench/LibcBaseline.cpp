#include "bench/LibcBaseline.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/FieldIds.h"
#include "core/Fields.h"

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

void CLibcCalculator::Recalculate(RecalcKind kind) {
    if (m_bBusy) return;
    m_bBusy = true;
    std::int32_t frames = LibcParseLong(m_window.ReadFieldText(IDC_FRAMES));
    if (frames == 0) frames = 1;
    double framesPerSec = LibcParseReal(m_window.ReadFieldText(IDC_FPS));
    if (framesPerSec == 0.0) framesPerSec = 1.0;
    const double diskSpaceMB = LibcParseReal(m_window.ReadFieldText(IDC_DISKSPACE));
    const std::int32_t audioKByte = LibcParseLong(m_window.ReadFieldText(IDC_AUDIO_KBYTE));
    std::int32_t audioKBit = LibcParseLong(m_window.ReadFieldText(IDC_AUDIO_KBIT));
    const std::int32_t videoKBit = LibcParseLong(m_window.ReadFieldText(IDC_VIDEO_KBIT));
    const double gainPercent = LibcParseReal(m_window.ReadFieldText(IDC_GAIN));
    const std::int32_t minutes = LibcParseLong(m_window.ReadFieldText(IDC_MINUTES));
    const std::int32_t seconds = LibcParseLong(m_window.ReadFieldText(IDC_SECONDS));
    std::int32_t totalSeconds = Wrap(std::int64_t{minutes} * 60 + seconds);

    switch (kind) {
    case RECALC_FRAMES_RATE:
        totalSeconds = LibcTruncToLong(static_cast<double>(frames) / framesPerSec);
        m_window.WriteFieldText(IDC_MINUTES, LibcFormatLong(totalSeconds / 60));
        m_window.WriteFieldText(IDC_SECONDS, LibcFormatLong(totalSeconds % 60));
        break;
    case RECALC_LENGTH:
        m_window.WriteFieldText(IDC_FRAMES,
                                LibcFormatLong(LibcTruncToLong(static_cast<double>(totalSeconds) * framesPerSec)));
        break;
    case RECALC_AUDIO_KBYTE:
        audioKBit = Wrap(std::int64_t{audioKByte} * 8);
        m_window.WriteFieldText(IDC_AUDIO_KBIT, LibcFormatLong(audioKBit));
        break;
    case RECALC_AUDIO_KBIT:
        m_window.WriteFieldText(IDC_AUDIO_KBYTE, LibcFormatLong(audioKBit / 8));
        break;
    case RECALC_DISKSPACE: {
        const std::int64_t sizeBytes = LibcTruncToLongLong(diskSpaceMB * 1048576);
        const double q = diskSpaceMB * 1048576 / static_cast<double>(totalSeconds) * 8 * 0.0009765625 - audioKBit;
        const double d = 1.0 - gainPercent * 0.01;
        m_window.WriteFieldText(IDC_VIDEO_KBIT, LibcFormatLong(LibcTruncToLong(q / d)));
        m_window.WriteFieldText(IDC_BYTES, LibcFormatBytes(sizeBytes));
        m_bBusy = false;
        return;
    }
    default:
        break;
    }
    const double bytesPerSec = ((1.0 - gainPercent * 0.01) * videoKBit + audioKBit) * 1024 * 0.125;
    const double product = bytesPerSec * static_cast<double>(totalSeconds);
    m_window.WriteFieldText(IDC_DISKSPACE, LibcFormatMegabytes(product * 0x1p-20));
    m_window.WriteFieldText(IDC_BYTES, LibcFormatBytes(LibcTruncToLongLong(product)));
    m_bBusy = false;
}

}  // namespace quorvel::bench
