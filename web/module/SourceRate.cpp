#include "web/module/SourceRate.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "core/DecimalText.h"
#include "core/JsonText.h"

#include "fit/FrameTiming.h"

namespace quorvel::web {

namespace {

constexpr JsonEscaping kEscaping = JsonEscaping::HTML_SAFE;
// The dialog holds a 32-bit count, as --probe refuses any larger one.
constexpr double kMostFrames = std::numeric_limits<std::int32_t>::max();

SourceRate Failure(std::string cause) {
    SourceRate rate;
    rate.error = std::move(cause);
    return rate;
}

// frames × ticksPerSecond ÷ spanTicks, in whole numbers where they are: the
// double of that fraction, as --probe divides ffprobe's reduced ratio.
double AverageRate(const PacketTiming& timing) {
    const double ticksPerSecond = timing.ticksPerSecond;
    if (ticksPerSecond == std::floor(ticksPerSecond) && timing.frames * ticksPerSecond < 0x1p53)
        return (timing.frames * ticksPerSecond) / timing.spanTicks;
    return timing.frames / (timing.spanTicks / ticksPerSecond);
}

// The television rates, slowed by 1000/1001 from these whole ones; no other
// whole rate is slowed so in use, and a short clip's span could not tell
// 25 from 25000/1001.
constexpr double kTelevisionRates[] = {24, 30, 48, 60, 120, 240};

double UsualRateWithin(double average, double least, double most) {
    double best = average;
    double bestDistance = std::numeric_limits<double>::infinity();
    const auto consider = [&](double candidate) {
        const double distance = std::fabs(candidate - average);
        if (candidate >= least && candidate <= most && distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
    };
    if (const double whole = std::round(average); whole >= 1) consider(whole);
    for (const double television : kTelevisionRates) consider(television * 1000 / 1001);
    return best;
}

}  // namespace

SourceRate ReadSourceRate(const PacketTiming& timing) {
    if (!(timing.frames >= 1 && timing.frames <= kMostFrames && timing.frames == std::floor(timing.frames)))
        return Failure("its video's frame count " + ShortestDecimalText(timing.frames) +
                       " is out of range (1 to " + IntegerText(static_cast<std::int64_t>(kMostFrames)) + ")");
    if (!(timing.spanTicks > 0 && timing.ticksPerSecond > 0 && std::isfinite(timing.spanTicks) &&
          std::isfinite(timing.ticksPerSecond)))
        return Failure("its video's frames span no time");

    double rate = AverageRate(timing);
    const double uncertainTicks = 2 * timing.roundingTicks;
    if (uncertainTicks > 0 && timing.spanTicks > uncertainTicks) {
        const double perTick = timing.frames * timing.ticksPerSecond;
        rate = UsualRateWithin(rate, perTick / (timing.spanTicks + uncertainTicks),
                               perTick / (timing.spanTicks - uncertainTicks));
    }
    if (!(std::isfinite(rate) && rate > 0)) return Failure("its video's frame rate is out of range");

    SourceRate read;
    read.ok = true;
    read.framesPerSecond = ShortestDecimalText(rate);
    read.frames = IntegerText(static_cast<std::int64_t>(timing.frames));
    // As --probe tells a varying rate from the stamps.
    const fit::FrameSteps steps{.steps = static_cast<std::int64_t>(timing.frames) - 1,
                                .shortest = timing.shortestTicks,
                                .longest = timing.longestTicks,
                                .grain = timing.grainTicks};
    read.variable = fit::FrameRateOfSteps(steps) == fit::FrameRateKind::VARIABLE;
    return read;
}

std::string SourceRateJson(const SourceRate& rate) {
    std::string out = "{\"ok\":";
    if (!rate.ok) {
        out += "false";
        AppendJsonMember(out, "error", rate.error, kEscaping);
    } else {
        out += "true";
        AppendJsonMember(out, "fps", rate.framesPerSecond, kEscaping);
        AppendJsonMember(out, "frames", rate.frames, kEscaping);
        AppendJsonValueMember(out, "variable", rate.variable ? "true" : "false");
    }
    out += '}';
    return out;
}

PacketTiming ReadPacketTiming(std::span<const double> figures) {
    PacketTiming timing;
    for (std::size_t i = 0; i < std::size(kPacketTimingFigures) && i < figures.size(); ++i)
        timing.*kPacketTimingFigures[i].figure = figures[i];
    return timing;
}

}  // namespace quorvel::web
