// The whole fit as every host shows it: the figures read from the ten field
// texts, the plan, its lines of text, the notes and the two commands. The
// command line and the web page each lay this one block out, so what they
// show cannot drift apart.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Fields.h"

#include "fit/ClipPart.h"
#include "fit/ContainerProfile.h"
#include "fit/FfmpegCommands.h"
#include "fit/FitPlan.h"
#include "fit/HeightCandidates.h"
#include "fit/SourceFacts.h"
#include "fit/StarvedPlan.h"
#include "fit/SubtitleKeeping.h"

namespace quorvel::fit {

struct FitRequest {
    std::optional<double> targetBytes;  // none: the dialog's disk space
    const ContainerProfile* profile;
    double marginPercent;
    bool commands;  // with input and output names
    std::string_view input = {};
    std::string_view output = {};
    const SourceFacts* source = nullptr;  // what a probe found; none: the figures were typed
    AudioMode audio = AudioMode::ENCODE;
    AudioStreamChoice audioStreams = AudioStreamChoice::FIRST;
    std::int64_t height = 0;  // the lines to scale the picture to; 0: as it is
    // Where height was measured best (--height auto): the scores, for the report.
    const MeasuredHeights* measuredHeights = nullptr;
    std::optional<std::int64_t> audioBitsPerSecond = {};  // ENCODE: instead of the dialog's rate
    // --from, --to: the texts' frames are already the part's; the passes cut it.
    const ClipPart* part = nullptr;
    SubtitleChoice subtitles = SubtitleChoice::KEEP;
    bool keepLocation = false;  // the source's location tags (kLocationTags) go into the output
};

struct FitBlock {
    // The figures the plan was made of, as read from the texts: a host that
    // runs or measures the plan takes them from here, not from the texts again.
    FitFigures figures;
    FitResult result;
    std::optional<ContainerPlan> containerPlan;  // the dialog's own figures in the container
    const ContainerProfile* profile;
    bool targetGiven;
    std::string heading;
    std::array<std::string, 5> budget;
    std::string rate;
    std::string picture;  // the output's size and bits per pixel; empty where the size is unknown
    std::string plan;
    std::vector<std::string> notes;
    std::optional<std::array<std::string, 2>>
        commands;                       // none where not asked for or where the plan does not fit
    std::optional<SourceFacts> source;  // the request's
    std::optional<MeasuredHeights> measuredHeights;  // the request's
    std::optional<ClipPart> part;                    // the request's
    std::optional<StarvedPlan> starved;              // where the plan's picture or sound leaves too little
    // What FfmpegPasses takes beside the plan: a host that runs the passes
    // makes them of block.result and these, as the printed ones are.
    PassSettings passSettings;
};

FitBlock MakeFitBlock(const FieldTexts& texts, const FitRequest& request);

// Why the request's sound cannot be copied into its profile's container, or
// none: a codec the container cannot hold (naming the profiles of the same
// maker that can), or a stream whose bytes nothing tells. Only for
// AudioMode::COPY with a source.
std::optional<std::string> AudioCopyRefusal(const FitRequest& request);

// What the page does with a source's sound for one of its own profiles: it
// copies the first audio stream where the profile's container holds that
// codec as it is and the stream's packets were summed (so that the copy is
// budgeted at its bytes, as --audio copy is), and encodes it otherwise.
AudioMode AudioModeWhereHeld(const ContainerProfile& profile, const SourceFacts* source);

// The output's picture for --height: width from the display aspect (else
// the stored shape), rounded to even; 0 where the source's shape is unknown.
std::int64_t ScaledWidth(const SourceFacts* source, std::int64_t height);

}  // namespace quorvel::fit
