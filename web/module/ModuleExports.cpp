// What the page calls: the start-up fill and the change dispatch of one
// calculator over the page's fields, the conversion of dialog units to
// pixels by which it places the controls, the fit section's block with what
// a chosen video holds, and what its time stamps say of its frame rate and
// count. The dialog's table reaches the page at build time, in its data
// block, not through the module.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/Calculator.h"
#include "core/JsonText.h"

#include "fit/MadeName.h"
#include "fit/NextAttempt.h"

#include "dialog/DialogGeometry.h"

#include "web/module/FitSection.h"
#include "web/module/NextAttemptJson.h"
#include "web/module/PageFieldWindow.h"
#include "web/module/SourceFigures.h"
#include "web/module/SourceKeepingJson.h"
#include "web/module/SourceRate.h"

#define QUORVEL_EXPORT(name) extern "C" __attribute__((export_name(name)))

namespace {

quorvel::web::CPageFieldWindow g_window;
quorvel::CCalculator g_calculator{g_window};
std::vector<double> g_textLengths;
std::vector<double> g_sourceFigures;
std::vector<double> g_attemptFigures;
std::string g_json;  // the last call's answer, which the page reads before its next call

double* Reset(std::vector<double>& list, std::size_t count) {
    list.assign(count, 0.0);
    return list.data();
}
std::span<const double> Listed(const std::vector<double>& list, std::size_t count) {
    return std::span<const double>(list).first(std::min(count, list.size()));
}

// The texts the page staged, of the lengths in quorvel_text_lengths' list.
std::vector<std::string> StagedTexts() {
    return quorvel::web::CopyStagedTexts(g_textLengths);
}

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

// The lists the page writes figures into before a call, count figures
// long, each in the order of a table the page data carries: the texts'
// lengths (the texts staged one after the other, as a field's text is), a
// chosen video's figures or its packets' timing, and an encode's goal and
// attempts.
QUORVEL_EXPORT("quorvel_text_lengths") double* QuorvelTextLengths(std::size_t count) {
    return Reset(g_textLengths, count);
}
QUORVEL_EXPORT("quorvel_source_figures") double* QuorvelSourceFigures(std::size_t count) {
    return Reset(g_sourceFigures, count);
}
QUORVEL_EXPORT("quorvel_attempt_figures") double* QuorvelAttemptFigures(std::size_t count) {
    return Reset(g_attemptFigures, count);
}

// The fit section's block as JSON, from the fields and the section's texts
// (web::kSectionTextNames). With sourceFigures above 0 the video the input
// names is the first that many of quorvel_source_figures' list
// (web::ReadSourceFigures); with 0 nothing is known of it. Ends at a NUL,
// which the JSON escapes everywhere else.
QUORVEL_EXPORT("quorvel_fit_section") const char* QuorvelFitSection(std::size_t sourceFigures) {
    using namespace quorvel::web;
    // Copied before the fields are read, which stage texts of their own.
    std::vector<std::string> texts = StagedTexts();
    texts.resize(SECTION_TEXTS);
    std::optional<quorvel::fit::SourceFacts> source;
    if (sourceFigures > 0)
        source = ReadSourceFigures(Listed(g_sourceFigures, sourceFigures), texts[AUDIO_CODECS_TEXT]);
    g_json = FitSectionJson(g_window, {.target = texts[TARGET_TEXT],
                                       .container = texts[CONTAINER_TEXT],
                                       .margin = texts[MARGIN_TEXT],
                                       .input = texts[INPUT_TEXT],
                                       .output = texts[OUTPUT_TEXT],
                                       .source = source ? &*source : nullptr,
                                       .height = texts[HEIGHT_TEXT],
                                       .audio = texts[AUDIO_TEXT]});
    return g_json.c_str();
}

// A chosen video's frame rate and count as JSON (web::SourceRateJson), from
// its packets' timing (web::kPacketTimingFigures) in quorvel_source_figures'
// list. Ends at a NUL.
QUORVEL_EXPORT("quorvel_source_rate") const char* QuorvelSourceRate() {
    using namespace quorvel::web;
    g_json = SourceRateJson(ReadSourceRate(ReadPacketTiming(g_sourceFigures)));
    return g_json.c_str();
}

// The next step of the page's encode (web::NextAttemptJson) for the profile
// whose key the page staged, from the goal and the attempts in the first
// figures of quorvel_attempt_figures' list. Ends at a NUL.
QUORVEL_EXPORT("quorvel_next_attempt") const char* QuorvelNextAttempt(std::size_t figures) {
    using namespace quorvel::web;
    const std::vector<std::string> key = StagedTexts();
    const std::span<const double> list = Listed(g_attemptFigures, figures);
    g_json = NextAttemptJson(key.empty() ? std::string() : key[0], ReadGoalFigures(list),
                             list.subspan(std::min<std::size_t>(GOAL_FIGURES, list.size())));
    return g_json.c_str();
}

// Whether a video that already fits is kept rather than encoded
// (web::SourceKeepingJson), from the texts staged in web::kKeepingTextNames'
// order and the first figures of quorvel_attempt_figures' list in
// web::kKeepingFigureNames'. Ends at a NUL.
QUORVEL_EXPORT("quorvel_source_keeping") const char* QuorvelSourceKeeping(std::size_t figures) {
    g_json = quorvel::web::SourceKeepingJson(StagedTexts(), Listed(g_attemptFigures, figures));
    return g_json.c_str();
}

// The name of the file made of a video (fit::MadeFileName), from the texts
// staged: the video's name and the extension; as a JSON string. Ends at a NUL.
QUORVEL_EXPORT("quorvel_made_name") const char* QuorvelMadeName() {
    const std::vector<std::string> texts = StagedTexts();
    g_json.clear();
    quorvel::AppendJsonString(g_json,
                              quorvel::fit::MadeFileName(texts.size() > 0 ? texts[0] : std::string(),
                                                         texts.size() > 1 ? texts[1] : std::string()),
                              quorvel::JsonEscaping::HTML_SAFE);
    return g_json.c_str();
}
