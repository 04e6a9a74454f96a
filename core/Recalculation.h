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

#include "core/ClipFigures.h"
#include "core/FieldIds.h"
#include "core/FieldWindow.h"
#include "core/RecalcKind.h"
#include "core/Units.h"

namespace quorvel {
namespace recalculation {

// What one recalculation reads; it lives for that call only.
template <class Conversions>
ClipFigures ReadFigures(CFieldWindow& window) {
    return ReadClipFiguresWith<Conversions>([&window](int id) { return window.ReadFieldText(id); });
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
    ClipFigures figures = recalculation::ReadFigures<C>(window);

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
        figures.audioKBit = WrappingMultiply(figures.audioKByte, 8);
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
        const std::int64_t sizeBytes = C::TruncToLongLong(figures.diskSpaceMB * kBytesPerMegabyte);
        double quotient = figures.diskSpaceMB * kBytesPerMegabyte;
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
    bytesPerSec = bytesPerSec * kBitsPerKilobit;
    bytesPerSec = bytesPerSec * 0.125;
    const double product = bytesPerSec * static_cast<double>(figures.totalSeconds);
    window.WriteFieldText(IDC_DISKSPACE, C::FormatMegabytes(product * 0x1p-20));
    window.WriteFieldText(IDC_BYTES, C::FormatBytes(C::TruncToLongLong(product)));
}

}  // namespace quorvel
