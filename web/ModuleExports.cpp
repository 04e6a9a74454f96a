// What the page calls: the start-up fill and the change dispatch of one
// calculator over the page's fields, the conversion of dialog units to
// pixels by which it places the controls, the fit section's block with what
// a chosen video holds, and what its time stamps say of its frame rate and
// count. The dialog's table reaches the page at build time, in its data
// block, not through the module.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/Calculator.h"

#include "dialog/DialogGeometry.h"

#include "web/FitSection.h"
#include "web/NextAttemptJson.h"
#include "web/PageFieldWindow.h"
#include "web/SourceFigures.h"
#include "web/SourceRate.h"

#define QUORVEL_EXPORT(name) extern "C" __attribute__((export_name(name)))

namespace {

quorvel::web::CPageFieldWindow g_window;
quorvel::CCalculator g_calculator{g_window};
std::string g_fitSection;
std::string g_sourceRate;
std::vector<double> g_sourceFigures;
std::vector<double> g_attemptFigures;
std::string g_nextAttempt;

}  // namespace

QUORVEL_EXPORT("quorvel_fill_opening_figures") void QuorvelFillOpeningFigures() {
    g_calculator.FillOpeningFigures();
}

QUORVEL_EXPORT("quorvel_field_changed") void QuorvelFieldChanged(int id) {
    g_calculator.OnFieldChange(id);
}

// Dialog units to pixels on one axis (0 across, 1 down) for the font whose 52
// letters run letterRunWidth pixels and which is fontHeight pixels high.
QUORVEL_EXPORT("quorvel_dialog_units_to_pixels")
int QuorvelDialogUnitsToPixels(int units, int axis, int letterRunWidth, int fontHeight) {
    const auto base = quorvel::dialog::BaseUnitsOfFont(letterRunWidth, fontHeight);
    return axis == 0 ? quorvel::dialog::HorizontalPixels(units, base)
                     : quorvel::dialog::VerticalPixels(units, base);
}

// The list of figures that the page writes what it read of a chosen video
// into before it asks for the section's block (web::ReadSourceFigures),
// count figures long.
QUORVEL_EXPORT("quorvel_source_figures") double* QuorvelSourceFigures(std::size_t count) {
    g_sourceFigures.assign(count, 0.0);
    return g_sourceFigures.data();
}

// The fit section's block as JSON, from the fields and the section's five
// texts, a sixth, the audio streams' codec names of the video the input
// names, and a seventh, the height to scale to (empty: the source's): the
// page stages them one after the other, as it stages a field's text, and
// gives their lengths in bytes. With sourceFigures above 0 that
// video's figures are the first that many of quorvel_source_figures' list;
// with 0 nothing is known of the input. Ends at a NUL, which the JSON
// escapes everywhere else.
QUORVEL_EXPORT("quorvel_fit_section")
const char* QuorvelFitSection(std::size_t targetLength, std::size_t containerLength, std::size_t marginLength,
                              std::size_t inputLength, std::size_t outputLength,
                              std::size_t audioCodecsLength, std::size_t heightLength,
                              std::size_t sourceFigures) {
    // Copied before the fields are read, which stage texts of their own.
    const std::size_t lengths[] = {targetLength, containerLength,   marginLength, inputLength,
                                   outputLength, audioCodecsLength, heightLength};
    const std::vector<std::string> texts = quorvel::web::CopyStagedTexts(lengths);
    std::optional<quorvel::fit::SourceFacts> source;
    if (sourceFigures > 0) {
        const std::span<const double> figures(g_sourceFigures);
        source =
            quorvel::web::ReadSourceFigures(figures.first(std::min(sourceFigures, figures.size())), texts[5]);
    }
    g_fitSection = quorvel::web::FitSectionJson(
        g_window, {texts[0], texts[1], texts[2], texts[3], texts[4], source ? &*source : nullptr, texts[6]});
    return g_fitSection.c_str();
}

// A chosen video's frame rate and count as JSON (web::SourceRateJson), from
// its packets' timing as the media worker read it. Ends at a NUL.
QUORVEL_EXPORT("quorvel_source_rate")
const char* QuorvelSourceRate(double frames, double spanTicks, double ticksPerSecond, double shortestTicks,
                              double roundingTicks) {
    g_sourceRate = quorvel::web::SourceRateJson(
        quorvel::web::ReadSourceRate({frames, spanTicks, ticksPerSecond, shortestTicks, roundingTicks}));
    return g_sourceRate.c_str();
}

// The list the page writes its encode's attempts into, three figures each
// (web::kAttemptFigures), count figures long.
QUORVEL_EXPORT("quorvel_attempt_figures") double* QuorvelAttemptFigures(std::size_t count) {
    g_attemptFigures.assign(count, 0.0);
    return g_attemptFigures.data();
}

// The next step of the page's encode (web::NextAttemptJson) for the profile
// whose key the page staged, the plan's goal and the first attemptFigures of
// quorvel_attempt_figures' list. A source rate of 0 or below: no cap. Ends
// at a NUL.
QUORVEL_EXPORT("quorvel_next_attempt")
const char* QuorvelNextAttempt(std::size_t keyLength, double targetBytes, double marginPercent,
                               double bytesBesidesVideo, double sourceVideoBitsPerSecond,
                               double framesPerSecond, std::size_t attemptFigures) {
    const std::size_t lengths[] = {keyLength};
    const std::vector<std::string> key = quorvel::web::CopyStagedTexts(lengths);
    // Out of the 64 bits' range is refused by the rule as the goal's figure out of range.
    const auto whole = [](double figure) -> std::int64_t {
        return figure >= -9.2e18 && figure <= 9.2e18 ? static_cast<std::int64_t>(figure) : -1;
    };
    const quorvel::fit::AttemptGoal goal{
        .targetBytes = whole(targetBytes),
        .marginPercent = marginPercent,
        .bytesBesidesVideo = whole(bytesBesidesVideo),
        .sourceVideoBitsPerSecond = sourceVideoBitsPerSecond > 0 && sourceVideoBitsPerSecond <= 9.2e18
                                        ? std::optional(static_cast<std::int64_t>(sourceVideoBitsPerSecond))
                                        : std::nullopt,
        .framesPerSecond = framesPerSecond};
    const std::span<const double> figures(g_attemptFigures);
    g_nextAttempt =
        quorvel::web::NextAttemptJson(key[0], goal, figures.first(std::min(attemptFigures, figures.size())));
    return g_nextAttempt.c_str();
}
