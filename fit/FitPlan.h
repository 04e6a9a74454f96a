// The fit: from the figures the core reads out of the field texts, a target,
// a container profile and a margin, the video bit rate that fills what the
// audio, the container and the margin leave of the target. Plain figures in,
// plain figures out; nothing here allocates.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/Fields.h"

#include "fit/ContainerProfile.h"

namespace quorvel::fit {

// The ten field texts in kFields order, as every host holds them.
using FieldTextViews = std::array<std::string_view, kFields.size()>;

inline FieldTextViews ViewsOf(const FieldTexts& texts) {
    FieldTextViews views;
    for (std::size_t i = 0; i < texts.size(); ++i) views[i] = texts[i];
    return views;
}

inline constexpr double kDefaultMarginPercent = 1.0;
inline constexpr double kLargestMarginPercent = 50.0;

// What the fit reads, each as the core reads it (k = 1024).
struct FitFigures {
    std::int32_t frames;         // a count of 0 counts as 1, as in the dialog
    double framesPerSecond;      // 0 counts as 1
    std::int32_t audioKbit;
    std::int64_t dialogBytes;    // the dialog's byte count
    double targetBytes;          // given, or the dialog's disk space in bytes
    bool targetGiven;
};

// targetBytes: the fit's own target, or nothing for the dialog's disk space.
FitFigures ReadFitFigures(const FieldTextViews& texts, std::optional<double> targetBytes);

enum class FitStatus {
    FITS,
    NO_ROOM,    // audio, container and margin take the whole target
    NO_LENGTH,  // frames / frames per second is 0 or below, or not finite
    NO_TARGET,  // the dialog's disk space is no size to fill
};

// Whole bytes throughout: each share is rounded up, the target down, so the
// shares never add up to more than the target holds.
struct FitResult {
    FitStatus status;
    double seconds;               // frames / frames per second, not cut
    double marginPercent;
    std::int64_t targetBytes;
    std::int64_t plannedAudioBitsPerSecond;  // the dialog's audio kbit/s * 1024; 0 when none
    std::int64_t audioBitsPerSecond;  // what the commands pass and the encoder writes; 0: no sound
    std::int64_t audioPackets;
    std::int64_t audioBytes;      // nominal plus the encoder's excess
    std::int64_t overheadBytes;   // the container's
    std::int64_t marginBytes;
    std::int64_t videoBytes;      // what is left; 0 or below when NO_ROOM
    std::int64_t videoBitsPerSecond;  // above 0 exactly when FITS
    std::int64_t missingBytes;    // NO_ROOM: what the target lacks for 1 bit/s of video
    std::int64_t planBytes;       // the dialog's own figures in this container
    std::int64_t planOverBytes;   // planBytes - targetBytes; below 0 when under
};

FitResult PlanFit(const FitFigures& figures, const ContainerProfile& profile, double marginPercent);

}  // namespace quorvel::fit
