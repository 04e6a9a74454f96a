#include "core/Calculator.h"

#include "core/Conversions.h"
#include "core/FieldIds.h"
#include "core/Fields.h"

namespace quorvel {
namespace {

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
std::int32_t WrappingAdd(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
std::int32_t WrappingMultiply(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

ClipFigures ReadFigures(CFieldWindow& window) {
    ClipFigures figures{};
    figures.frames = ParseLong(window.ReadFieldText(IDC_FRAMES));
    if (figures.frames == 0) figures.frames = 1;
    figures.framesPerSec = ParseReal(window.ReadFieldText(IDC_FPS));
    if (figures.framesPerSec == 0.0) figures.framesPerSec = 1.0;
    figures.diskSpaceMB = ParseReal(window.ReadFieldText(IDC_DISKSPACE));
    figures.audioKByte = ParseLong(window.ReadFieldText(IDC_AUDIO_KBYTE));
    figures.audioKBit = ParseLong(window.ReadFieldText(IDC_AUDIO_KBIT));
    figures.videoKBit = ParseLong(window.ReadFieldText(IDC_VIDEO_KBIT));
    figures.gainPercent = ParseReal(window.ReadFieldText(IDC_GAIN));
    figures.minutes = ParseLong(window.ReadFieldText(IDC_MINUTES));
    figures.seconds = ParseLong(window.ReadFieldText(IDC_SECONDS));
    figures.totalSeconds = WrappingAdd(WrappingMultiply(figures.minutes, 60), figures.seconds);
    return figures;
}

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

    ClipFigures figures = ReadFigures(m_window);

    // Each real operation below is one double operation, in the order given;
    // changing the order changes the last digits of the results.
    switch (kind) {
    case RECALC_FRAMES_RATE:
        figures.totalSeconds = TruncToLong(static_cast<double>(figures.frames) / figures.framesPerSec);
        ShowLength(figures.totalSeconds);
        break;
    case RECALC_LENGTH:
        m_window.WriteFieldText(IDC_FRAMES,
            FormatLong(TruncToLong(static_cast<double>(figures.totalSeconds) * figures.framesPerSec)));
        break;
    case RECALC_AUDIO_KBYTE:
        figures.audioKBit = WrappingMultiply(figures.audioKByte, 8);
        m_window.WriteFieldText(IDC_AUDIO_KBIT, FormatLong(figures.audioKBit));
        break;
    case RECALC_AUDIO_KBIT:
        // The kByte figure shown is not converted back: the tail goes on
        // with the kbit figure as typed.
        m_window.WriteFieldText(IDC_AUDIO_KBYTE, FormatLong(figures.audioKBit / 8));
        break;
    case RECALC_DISKSPACE: {
        // The inverse of the tail: spread the typed size over the length,
        // take off the audio, scale up for the gain. The disk-space field
        // keeps the text as typed and the byte count shows that size.
        const std::int64_t sizeBytes = TruncToLongLong(figures.diskSpaceMB * 1048576.0);
        double quotient = figures.diskSpaceMB * 1048576.0;
        quotient = quotient / static_cast<double>(figures.totalSeconds);
        quotient = quotient * 8.0;
        quotient = quotient * 0.0009765625;
        quotient = quotient - static_cast<double>(figures.audioKBit);
        const double videoShare = 1.0 - figures.gainPercent * 0.01;
        m_window.WriteFieldText(IDC_VIDEO_KBIT, FormatLong(TruncToLong(quotient / videoShare)));
        m_window.WriteFieldText(IDC_BYTES, FormatBytes(sizeBytes));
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
    m_window.WriteFieldText(IDC_DISKSPACE, FormatMegabytes(product * 0x1p-20));
    m_window.WriteFieldText(IDC_BYTES, FormatBytes(TruncToLongLong(product)));
}

void CCalculator::ShowLength(std::int32_t totalSeconds) {
    // Both toward zero: -75 s show as -1 min and -15 s.
    m_window.WriteFieldText(IDC_MINUTES, FormatLong(totalSeconds / 60));
    m_window.WriteFieldText(IDC_SECONDS, FormatLong(totalSeconds % 60));
}

void CCalculator::OnFieldChange(int id) {
    if (const auto kind = KindForField(id)) Recalculate(*kind);
}

void CCalculator::FillOpeningFigures() {
    // Each write recalculates before the next.
    for (const OpeningFigure& figure : kOpeningFigures) m_window.WriteFieldText(figure.id, figure.text);
}

}  // namespace quorvel
