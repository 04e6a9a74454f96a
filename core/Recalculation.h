// The recalculation of the fields that follow from a changed one, on
// conversions given as a type: the calculator runs it on the core's own
// (core/Conversions.h), the benchmarks on the C library's, so that both time
// the same reads, arithmetic and writes.
//
// Conversions has the static functions ParseLong, ParseReal, TruncToLong,
// TruncToLongLong, FormatLong, FormatMegabytes and FormatBytes, taking and
// giving what those of core/Conversions.h do (a text may come as a string).
#pragma once

#include <cstdint>

#include "core/FieldIds.h"
#include "core/FieldWindow.h"
#include "core/RecalcKind.h"

namespace quorvel {
namespace recalculation {

// What one recalculation reads; it lives for that call only.
struct ClipFigures {
    std::int32_t frames;
    double framesPerSec;
    double diskSpaceMB;
    std::int32_t audioKByte;
    std::int32_t audioKBit;
    std::int32_t videoKBit;
    double gainPercent;
    std::int32_t minutes;
    std::int32_t seconds;
    std::int32_t totalSeconds;
};

// 32-bit integer arithmetic that may leave the range wraps, as the figures'
// own type does.
inline std::int32_t WrappingAdd(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
inline std::int32_t WrappingMultiply(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

template <class Conversions>
ClipFigures ReadFigures(CFieldWindow& window) {
    ClipFigures figures{};
    figures.frames = Conversions::ParseLong(window.ReadFieldText(IDC_FRAMES));
    if (figures.frames == 0) figures.frames = 1;
    figures.framesPerSec = Conversions::ParseReal(window.ReadFieldText(IDC_FPS));
    if (figures.framesPerSec == 0.0) figures.framesPerSec = 1.0;
    figures.diskSpaceMB = Conversions::ParseReal(window.ReadFieldText(IDC_DISKSPACE));
    figures.audioKByte = Conversions::ParseLong(window.ReadFieldText(IDC_AUDIO_KBYTE));
    figures.audioKBit = Conversions::ParseLong(window.ReadFieldText(IDC_AUDIO_KBIT));
    figures.videoKBit = Conversions::ParseLong(window.ReadFieldText(IDC_VIDEO_KBIT));
    figures.gainPercent = Conversions::ParseReal(window.ReadFieldText(IDC_GAIN));
    figures.minutes = Conversions::ParseLong(window.ReadFieldText(IDC_MINUTES));
    figures.seconds = Conversions::ParseLong(window.ReadFieldText(IDC_SECONDS));
    figures.totalSeconds = WrappingAdd(WrappingMultiply(figures.minutes, 60), figures.seconds);
    return figures;
}

template <class Conversions>
void ShowLength(CFieldWindow& window, std::int32_t totalSeconds) {
    // Both toward zero: -75 s show as -1 min and -15 s.
    window.WriteFieldText(IDC_MINUTES, Conversions::FormatLong(totalSeconds / 60));
    window.WriteFieldText(IDC_SECONDS, Conversions::FormatLong(totalSeconds % 60));
}

}  // namespace recalculation

// Reads all nine fields and writes the ones that follow from the change of
// this kind. The caller keeps the change events of these writes away.
template <class Conversions>
void RecalculateFields(CFieldWindow& window, RecalcKind kind) {
    using C = Conversions;
    recalculation::ClipFigures figures = recalculation::ReadFigures<C>(window);

    // Each real operation below is one double operation, in the order given;
    // changing the order changes the last digits of the results.
    switch (kind) {
    case RECALC_FRAMES_RATE:
        figures.totalSeconds = C::TruncToLong(static_cast<double>(figures.frames) / figures.framesPerSec);
        recalculation::ShowLength<C>(window, figures.totalSeconds);
        break;
    case RECALC_LENGTH:
        window.WriteFieldText(IDC_FRAMES,
            C::FormatLong(C::TruncToLong(static_cast<double>(figures.totalSeconds) * figures.framesPerSec)));
        break;
    case RECALC_AUDIO_KBYTE:
        figures.audioKBit = recalculation::WrappingMultiply(figures.audioKByte, 8);
        window.WriteFieldText(IDC_AUDIO_KBIT, C::FormatLong(figures.audioKBit));
        break;
    case RECALC_AUDIO_KBIT:
        // The kByte figure shown is not converted back: the tail goes on
        // with the kbit figure as typed.
        window.WriteFieldText(IDC_AUDIO_KBYTE, C::FormatLong(figures.audioKBit / 8));
        break;
    case RECALC_DISKSPACE: {
        // The inverse of the tail: spread the typed size over the length,
        // take off the audio, scale up for the gain. The disk-space field
        // keeps the text as typed and the byte count shows that size.
        const std::int64_t sizeBytes = C::TruncToLongLong(figures.diskSpaceMB * 1048576.0);
        double quotient = figures.diskSpaceMB * 1048576.0;
        quotient = quotient / static_cast<double>(figures.totalSeconds);
        quotient = quotient * 8.0;
        quotient = quotient * 0.0009765625;
        quotient = quotient - static_cast<double>(figures.audioKBit);
        const double videoShare = 1.0 - figures.gainPercent * 0.01;
        window.WriteFieldText(IDC_VIDEO_KBIT, C::FormatLong(C::TruncToLong(quotient / videoShare)));
        window.WriteFieldText(IDC_BYTES, C::FormatBytes(sizeBytes));
        return;
    }
    default:  // video, gain and any other kind: only the tail
        break;
    }

    // The gain saves on the video data only; the audio counts in full.
    double bytesPerSec = 1.0 - figures.gainPercent * 0.01;
    bytesPerSec = bytesPerSec * static_cast<double>(figures.videoKBit);
    bytesPerSec = bytesPerSec + static_cast<double>(figures.audioKBit);
    bytesPerSec = bytesPerSec * 1024.0;
    bytesPerSec = bytesPerSec * 0.125;
    const double product = bytesPerSec * static_cast<double>(figures.totalSeconds);
    window.WriteFieldText(IDC_DISKSPACE, C::FormatMegabytes(product * 0x1p-20));
    window.WriteFieldText(IDC_BYTES, C::FormatBytes(C::TruncToLongLong(product)));
}

}  // namespace quorvel
