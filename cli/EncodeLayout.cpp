#include "cli/EncodeLayout.h"

#include <cmath>

#include "core/DecimalText.h"
#include "core/JsonText.h"

#include "encode/PrintableText.h"

namespace quorvel::cli {

namespace {

// "0:42", "1:02:03"; a time too long to matter shows as such.
std::string ClockText(double seconds) {
    if (!(seconds < 360000)) return "> 99 h";
    const auto whole = static_cast<std::int64_t>(std::ceil(std::max(seconds, 0.0)));
    const std::int64_t hours = whole / 3600;
    const std::int64_t minutes = whole / 60 % 60;
    const std::int64_t rest = whole % 60;
    const auto twoDigits = [](std::int64_t value) { return (value < 10 ? "0" : "") + IntegerText(value); };
    if (hours > 0) return IntegerText(hours) + ":" + twoDigits(minutes) + ":" + twoDigits(rest);
    return IntegerText(minutes) + ":" + twoDigits(rest);
}

std::string PercentText(double share) {
    return FixedDecimalText(share, 2) + " %";
}

std::string DecisionText(const fit::AttemptDecision& decision) {
    using fit::AttemptReason;
    switch (decision.step) {
        case fit::AttemptStep::ENCODE_AGAIN:
            return std::string(decision.reason == AttemptReason::OVER_TARGET ? "over the target"
                                                                             : "far under the target") +
                   ", again at " + IntegerText(decision.videoBitsPerSecond) + " bit/s";
        case fit::AttemptStep::KEEP:
            return "kept the file of attempt " + IntegerText(decision.keptAttempt + 1) +
                   (decision.reason == AttemptReason::RATE_IGNORED
                        ? ", as another rate wrote the same bytes: the encoder ignores the rate"
                        : "");
        case fit::AttemptStep::NONE_FITS:
            break;
    }
    switch (decision.reason) {
        case AttemptReason::MOST_ATTEMPTS_OVER_TARGET:
            return "over the target, and no attempts left";
        case AttemptReason::RATE_IGNORED:
            return "another rate wrote the same bytes: the encoder ignores the rate, and no attempt fits";
        case AttemptReason::RATE_BELOW_LOWEST:
            return "over the target, and a lower rate is below the encoder's lowest, " +
                   IntegerText(decision.limitBitsPerSecond) + " bit/s";
        default:
            return "no attempt fits";
    }
}

}  // namespace

std::string ProgressText(const encode::EncodeProgress& progress) {
    std::string text =
        "attempt " + IntegerText(progress.attempt) + ", pass " + IntegerText(progress.pass) +
        " of 2: " + IntegerText(static_cast<std::int64_t>(std::floor(progress.shareDone * 100))) + " %";
    if (progress.speed) text += ", " + FixedDecimalText(*progress.speed, 2) + "x";
    if (progress.secondsLeft) text += ", " + ClockText(*progress.secondsLeft) + " left";
    return text;
}

std::string ProgressDisplay::Show(const encode::EncodeProgress& progress) {
    const std::string text = ProgressText(progress);
    if (m_terminal) {
        std::string out = "\r" + text;
        if (text.size() < m_shownLength) out += std::string(m_shownLength - text.size(), ' ');
        m_shownLength = text.size();
        return out;
    }
    if (progress.attempt != m_attempt || progress.pass != m_pass) {
        m_attempt = progress.attempt;
        m_pass = progress.pass;
        m_tenthsShown = 0;
    }
    const int tenths = static_cast<int>(std::floor(progress.shareDone * 10 + 1e-9));
    if (tenths <= m_tenthsShown) return {};
    m_tenthsShown = tenths;
    return text + "\n";
}

std::string ProgressDisplay::Clear() {
    if (m_shownLength == 0) return {};
    std::string out = "\r" + std::string(m_shownLength, ' ') + "\r";
    m_shownLength = 0;
    return out;
}

std::string AttemptText(int attempt, const encode::EncodeAttempt& figures,
                        const fit::AttemptDecision& decision, std::int64_t targetBytes) {
    return "attempt " + IntegerText(attempt) + ": video " + IntegerText(figures.videoBitsPerSecond) +
           " bit/s, " + IntegerText(figures.fileBytes) + " bytes, " +
           PercentText(100.0 * static_cast<double>(figures.fileBytes) / static_cast<double>(targetBytes)) +
           " of the target: " + DecisionText(decision);
}

std::string SummaryText(std::string_view output, const encode::FitEncodeOutcome& outcome) {
    const std::size_t attempts = outcome.attempts.size();
    const std::string how =
        outcome.sourceKeeping == fit::SourceKeeping::COPY
            ? "the source already fits: copied as it is, nothing encoded, "
        : outcome.sourceKeeping == fit::SourceKeeping::REMUX
            ? "the source already fits: its streams copied unchanged into this container, nothing encoded, "
            : IntegerText(static_cast<std::int64_t>(attempts)) +
                  (attempts == 1 ? " attempt, " : " attempts, ");
    return encode::PrintableText(output) + ": " + IntegerText(outcome.bytes) + " bytes, " +
           PercentText(outcome.sharePercent) + " of the target, " + how +
           FixedDecimalText(outcome.seconds, 1) + " s";
}

std::string FormatEncodeJsonMember(std::string_view output, const encode::FitEncodeOutcome& outcome) {
    std::string out = "\"encode\":{\"output\":";
    AppendJsonString(out, output, JsonEscaping::UTF8_CHECKED);
    AppendJsonValueMember(out, "bytes", IntegerText(outcome.bytes));
    AppendJsonValueMember(out, "share", ShortestDecimalText(std::round(outcome.sharePercent * 1e4) / 1e4));
    // How a source that already fits was written: "copy" or "remux"; null where it was encoded.
    const bool kept = outcome.sourceKeeping != fit::SourceKeeping::ENCODE;
    AppendJsonValueMember(out, "kept_source", kept ? "true" : "false");
    AppendJsonValueMember(out, "kept_as",
                          !kept                                               ? "null"
                          : outcome.sourceKeeping == fit::SourceKeeping::COPY ? "\"copy\""
                                                                              : "\"remux\"");
    AppendJsonMemberName(out, "attempts");
    out += '[';
    for (std::size_t i = 0; i < outcome.attempts.size(); ++i) {
        if (i > 0) out += ',';
        out += "{\"video_bps\":" + IntegerText(outcome.attempts[i].videoBitsPerSecond) +
               ",\"bytes\":" + IntegerText(outcome.attempts[i].fileBytes) + "}";
    }
    out += ']';
    AppendJsonValueMember(out, "seconds", FixedDecimalText(outcome.seconds, 3));
    out += '}';
    return out;
}

}  // namespace quorvel::cli
