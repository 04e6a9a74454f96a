#include "fit/FitBlock.h"

#include <cmath>
#include <span>
#include <utility>

#include "core/DecimalText.h"

#include "fit/FfmpegCommands.h"
#include "fit/FigureNotes.h"
#include "fit/FitReport.h"
#include "fit/HeightCandidates.h"
#include "fit/PictureShape.h"

namespace quorvel::fit {

namespace {

SourceSound SoundOf(const SourceFacts* source) {
    if (source == nullptr) return SourceSound::UNKNOWN;
    return source->audio.empty() ? SourceSound::NONE : SourceSound::PRESENT;
}

// The source's streams the file keeps.
std::span<const AudioStreamFacts> KeptAudio(const FitRequest& request) {
    if (request.source == nullptr || request.source->audio.empty()) return {};
    const std::span<const AudioStreamFacts> all(request.source->audio);
    return request.audioStreams == AudioStreamChoice::ALL ? all : all.first(1);
}

bool Holds(const ContainerProfile& profile, std::string_view codec) {
    for (const std::string_view held : profile.copyableAudioCodecs)
        if (held == codec) return true;
    return false;
}

std::string StreamName(const AudioStreamFacts& stream) {
    return "audio stream" + (stream.index ? " " + IntegerText(*stream.index) : std::string());
}

// "The height measured best at this rate: 360 lines (SSIM 0.9719; 528 lines
// 0.9702, 480 lines 0.9710), in 12.3 s".
std::string SsimText(double ssim) {
    return ShortestFixedDecimalText(std::round(ssim * 10000.0) / 10000.0);
}

std::string MeasuredHeightsNote(const MeasuredHeights& measured) {
    std::string note = "The height measured best at this rate: " + IntegerText(measured.best.height) +
                       " lines (SSIM " + SsimText(measured.best.ssim);
    std::string others;
    for (const HeightScore& candidate : measured.candidates) {
        if (candidate.height == measured.best.height) continue;
        others += others.empty() ? "; " : ", ";
        others += IntegerText(candidate.height) + " lines " + SsimText(candidate.ssim);
    }
    return note + others + "), in " + FixedDecimalText(measured.seconds, 1) + " s";
}

// What the shown picture asks of the passes: a turn ffmpeg applies, an odd
// side the encoder cannot take.
std::vector<std::string> PictureShapeNotes(const SourceFacts* source, const PassSettings& passes,
                                           const ContainerProfile& profile) {
    std::vector<std::string> notes;
    if (source == nullptr || !source->width || !source->height) return notes;
    const PictureSize shown{*source->width, *source->height};
    const std::string size = IntegerText(shown.width) + "x" + IntegerText(shown.height);
    if (source->rotation != 0)
        notes.push_back("The source is shown turned " + IntegerText(source->rotation) +
                        " degrees clockwise: the fit plans its picture as shown, " + size +
                        ", and ffmpeg turns the frames upright before the passes' filters");
    if (passes.cropToEven) {
        const PictureSize encoded = EncodedSize(shown, profile.video);
        notes.push_back("The source's picture is " + size + " and " + std::string(profile.video.encoder) +
                        " takes even sizes only: the passes crop the odd line or column, to " +
                        IntegerText(encoded.width) + "x" + IntegerText(encoded.height));
    }
    return notes;
}

}  // namespace

std::int64_t ScaledWidth(const SourceFacts* source, std::int64_t height) {
    if (source == nullptr || height <= 0) return 0;
    double aspect = 0.0;
    if (source->displayAspect)
        aspect = *source->displayAspect;
    else if (source->width && source->height)
        aspect = static_cast<double>(*source->width) / static_cast<double>(*source->height);
    return aspect > 0.0 ? WidthForHeight(height, aspect) : 0;
}

std::optional<std::string> AudioCopyRefusal(const FitRequest& request) {
    if (request.audio != AudioMode::COPY || request.source == nullptr) return std::nullopt;
    const ContainerProfile& profile = *request.profile;
    for (const AudioStreamFacts& stream : KeptAudio(request)) {
        if (stream.codec.empty() || !Holds(profile, stream.codec)) {
            std::string can;
            for (const ContainerProfile& other : ContainerProfilesMadeBy(profile.maker)) {
                if (stream.codec.empty() || !Holds(other, stream.codec)) continue;
                if (!can.empty()) can += ", ";
                can += other.key;
            }
            const std::string codec = stream.codec.empty() ? "of a codec not known" : stream.codec;
            return "the source's " + StreamName(stream) + " is " + codec + ", which " +
                   std::string(profile.key) + " cannot hold as it is; " +
                   (can.empty() ? "no profile can; encode it instead" : "profiles that can: " + can);
        }
        if (!stream.packetBytes && !stream.bitRate)
            return "the source's " + StreamName(stream) + " (" + stream.codec +
                   ") has neither counted packets nor a bit rate to budget it by";
    }
    return std::nullopt;
}

AudioMode AudioModeWhereHeld(const ContainerProfile& profile, const SourceFacts* source) {
    if (source == nullptr || source->audio.empty()) return AudioMode::ENCODE;
    const AudioStreamFacts& first = source->audio.front();
    const bool held = !first.codec.empty() && Holds(profile, first.codec);
    return held && first.packetBytes ? AudioMode::COPY : AudioMode::ENCODE;
}

FitBlock MakeFitBlock(const FieldTexts& texts, const FitRequest& request) {
    const FieldTextViews views = ViewsOf(texts);
    const ContainerProfile& profile = *request.profile;
    FitFigures figures = ReadFitFigures(views, request.targetBytes);
    const SourceSound sound = SoundOf(request.source);
    // The dialog's audio rate stays the dialog's; a file without sound
    // gets none of it.
    if (sound == SourceSound::NONE) figures.audioKbit = 0;
    const SourceFacts* source = request.source;

    FitSource fitSource;
    fitSource.audio = request.audio;
    fitSource.audioBitsPerSecond = request.audioBitsPerSecond;
    if (request.audioStreams == AudioStreamChoice::ALL && source != nullptr)
        fitSource.encodedAudioStreams = static_cast<std::int64_t>(source->audio.size());
    const std::optional<std::string> copyRefusal = AudioCopyRefusal(request);
    if (request.audio == AudioMode::COPY) fitSource.copiedAudio = KeptAudio(request);
    PassSettings passes{.sourceSound = sound, .audioStreams = request.audioStreams};
    if (source != nullptr) {
        ApplySourceStreams(passes, *source, static_cast<double>(figures.frames) / figures.framesPerSecond);
        fitSource.videoBitsPerSecond = source->videoBitRate;
        if (source->frameRate == FrameRateKind::VARIABLE) {
            passes.constantFramesPerSecond = figures.framesPerSecond;
            passes.constantRateFrames = figures.frames;
        }
        if (source->width && source->height) {
            const PictureSize shown{*source->width, *source->height};
            passes.cropToEven = CropsToEven(shown, profile.video);
            const PictureSize encoded = EncodedSize(shown, profile.video);
            fitSource.width = encoded.width;
            fitSource.height = encoded.height;
        }
    }
    if (request.part != nullptr) {
        // The part's -t ends the sound with the picture.
        passes.part = *request.part;
        passes.endSeconds.reset();
    }
    const SubtitlePlan subtitles = PlanSubtitles(profile, source, request.subtitles);
    fitSource.subtitleBytes = subtitles.bytes;
    passes.subtitles = subtitles.kept;
    passes.dropLocation = source != nullptr && !source->locationTags.empty() && !request.keepLocation;
    if (request.height > 0) {
        passes.cropToEven = false;
        passes.scaleHeight = request.height;
        passes.scaleWidth = ScaledWidth(source, request.height);
        fitSource.width = passes.scaleWidth;
        fitSource.height = request.height;
    }

    FitBlock block{};
    block.figures = figures;
    block.profile = &profile;
    block.targetGiven = figures.targetGiven;
    block.result = PlanFit(figures, profile, request.marginPercent, fitSource);
    block.containerPlan = PlanInContainer(figures, profile, block.result);
    block.heading = "Fit in " + std::string(profile.key) + " (" + std::string(profile.label) + "), margin " +
                    ShortestFixedDecimalText(block.result.marginPercent) + " %:";
    block.budget = BudgetLines(block.result, profile, figures.targetGiven);
    block.rate = RateLine(block.result, profile);
    block.picture = PictureLine(block.result, figures.framesPerSecond);
    block.plan = PlanLine(block.containerPlan, block.result, profile);
    block.notes = FigureNotes(views, figures.targetGiven);
    if (std::string note = AudioRateNote(block.result, profile); !note.empty())
        block.notes.push_back(std::move(note));
    if (sound == SourceSound::NONE)
        block.notes.push_back("The source has no sound: the fit budgets none and the passes write none");
    else if (request.audio == AudioMode::NONE)
        block.notes.push_back(
            "The sound is left out, as asked: the fit budgets none and the passes write none");
    if (copyRefusal) block.notes.push_back("No sound can be copied: " + *copyRefusal);
    if (request.part != nullptr) block.notes.push_back(ClipPartNote(*request.part));
    for (std::string& note : SourceNotes(block.result, passes, source))
        block.notes.push_back(std::move(note));
    for (std::string& note : SubtitleNotes(subtitles, profile, source, request.subtitles))
        block.notes.push_back(std::move(note));
    if (std::string note = LocationNote(source, request.keepLocation); !note.empty())
        block.notes.push_back(std::move(note));
    for (std::string& note : PictureShapeNotes(source, passes, profile))
        block.notes.push_back(std::move(note));
    block.starved = JudgeStarved(figures, profile, request.marginPercent, fitSource, block.result, source);
    if (block.starved) block.notes.push_back(StarvedNote(*block.starved, profile));
    if (request.measuredHeights != nullptr) {
        block.measuredHeights = *request.measuredHeights;
        block.notes.push_back(MeasuredHeightsNote(*request.measuredHeights));
    }
    if (source != nullptr) block.source = *source;
    if (request.part != nullptr) block.part = *request.part;
    block.passSettings = passes;
    // Only ffmpeg's rows have commands; the browser's files the page makes itself.
    if (request.commands && profile.maker == ProfileMaker::FFMPEG) {
        if (std::string note = OutputContainerNote(profile, request.output); !note.empty())
            block.notes.push_back(std::move(note));
        if (!copyRefusal)
            block.commands = FfmpegCommands(block.result, profile, request.input, request.output, passes);
    }
    return block;
}

}  // namespace quorvel::fit
