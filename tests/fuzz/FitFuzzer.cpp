// The fit's readers and writers on random texts: the settings reader, the
// notes, the whole fit block and its JSON form, and the shell quoting of
// the passes.
//
// The input is a list of parts separated by NUL bytes (empty parts count):
//   0  switches, its first byte's bits: 1 a target is given, 2 a container,
//      4 a margin, 8 the passes are asked for, 16 the fields are edits
//      (else texts); bits 5 and 6 pick the profile a host would take where
//      no container is given or it is refused
//   1  the target's text, 2 the container's, 3 the margin's
//   4  the input's name, 5 the output's
//   6… the fields: as texts, up to ten in dialog order replacing the
//      opening texts; as edits, each applied to the in-memory calculator
//      from its opening state, its first byte picking the field as in
//      EditSequenceFuzzer.cpp (fuzz::EditFieldFor), so that the texts are
//      as a dialog holds them.
// A refused setting is replaced by the host's default, so that the block is
// fuzzed on the fields either way.
//
// What "a figure the fit printed" means here. Every run of digits in the
// heading, the five budget lines, the rate line, the plan line and the
// notes the fit adds after the figure notes (the audio rate note, the
// output container note) is a figure the fit worked out, unless it is part
// of a word ("x264", "mp4", "MP3"). None of these may be negative (a '-'
// directly before it), in exponent form or not finite ("inf", "nan"); the
// one '-' allowed before a digit is the deduction sign that budget lines
// 1 to 3 (audio, container, margin) put right after their 12-character
// label ("Audio:      -", ...). The figure notes (fit/FigureNotes.h, the
// first notes of the block) are about the user's own figures: they quote a
// field's text, and each figure in them is a field's value as the core
// reads it ("reads as -7", "-25 is below 0", "1e-320 makes the length ...",
// "-5 is no size to fill"), which may be anything a double or a 32-bit
// whole number holds. Those are checked only to be exactly the notes
// FigureNotes gives and to name no NaN, which no text reads as.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/Conversions.h"
#include "core/FieldIds.h"
#include "core/Fields.h"
#include "core/JsonText.h"
#include "core/MemoryFieldSet.h"

#include "fit/ContainerProfile.h"
#include "fit/FfmpegCommands.h"
#include "fit/FigureNotes.h"
#include "fit/FitBlock.h"
#include "fit/FitBlockJson.h"
#include "fit/FitPlan.h"
#include "fit/FitSettings.h"
#include "fit/TargetSize.h"

#include "tests/fuzz/FuzzChecks.h"
#include "tests/fuzz/JsonValue.h"
#include "tests/fuzz/ShellWords.h"

using namespace quorvel;
using quorvel::fuzz::Quoted;

namespace {

enum Switch : unsigned {
    TARGET_GIVEN = 1,
    CONTAINER_GIVEN = 2,
    MARGIN_GIVEN = 4,
    COMMANDS = 8,
    FIELD_EDITS = 16,
};

constexpr std::size_t kFirstFieldPart = 6;

struct FuzzInput {
    unsigned switches = 0;
    std::array<std::string_view, kFirstFieldPart> parts{};  // [0] unused
    std::vector<std::string_view> fieldParts;
};

FuzzInput ReadInput(std::string_view input) {
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t end = input.find('\0');
        parts.push_back(input.substr(0, end));
        if (end == std::string_view::npos) break;
        input.remove_prefix(end + 1);
    }
    FuzzInput read;
    read.switches = parts[0].empty() ? 0 : static_cast<unsigned char>(parts[0][0]);
    for (std::size_t i = 1; i < kFirstFieldPart && i < parts.size(); ++i) read.parts[i] = parts[i];
    if (parts.size() > kFirstFieldPart) read.fieldParts.assign(parts.begin() + kFirstFieldPart, parts.end());
    return read;
}

FieldTexts ReadFieldTexts(const FuzzInput& input) {
    CMemoryCalculator calculator;
    calculator.Open();
    if (input.switches & FIELD_EDITS) {
        for (const std::string_view edit : input.fieldParts) {
            if (edit.empty()) continue;
            calculator.Edit(fuzz::EditFieldFor(edit[0]), edit.substr(1));
        }
        return calculator.Texts();
    }
    FieldTexts texts = calculator.Texts();
    for (std::size_t i = 0; i < texts.size() && i < input.fieldParts.size(); ++i)
        texts[i] = std::string(input.fieldParts[i]);
    return texts;
}

std::string Describe(const FieldTexts& texts, const FuzzInput& input) {
    std::string out = "fields";
    for (std::size_t i = 0; i < kFields.size(); ++i)
        out += " " + std::string(kFields[i].key) + "=" + Quoted(texts[i]);
    out += "\n  target " + Quoted(input.parts[1]) + " container " + Quoted(input.parts[2]) + " margin " +
           Quoted(input.parts[3]) + " switches " + std::to_string(input.switches);
    return out;
}

bool HasControlCharacter(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
}

// --- The settings reader ---------------------------------------------------

void CheckSettings(const fit::FitSettingsTexts& texts, const fit::FitSettingsReading& reading,
                   const std::string& detail) {
    FUZZ_CHECK(reading.settings.has_value() == reading.refusals.empty(), detail);
    // Each setting given is refused at most once, in the order target,
    // container, margin, with its own text.
    std::size_t next = 0;
    auto refusalFor = [&](std::initializer_list<fit::FitSettingReason> reasons,
                          const std::optional<std::string_view>& text) -> const fit::FitSettingRefusal* {
        if (next >= reading.refusals.size()) return nullptr;
        const fit::FitSettingRefusal& refusal = reading.refusals[next];
        if (std::find(reasons.begin(), reasons.end(), refusal.reason) == reasons.end()) return nullptr;
        FUZZ_CHECK(text.has_value() && refusal.text == *text, detail);
        ++next;
        return &refusal;
    };
    const auto* target = refusalFor(
        {fit::FitSettingReason::TARGET_NOT_A_SIZE, fit::FitSettingReason::TARGET_TOO_LARGE}, texts.target);
    const auto* container = refusalFor({fit::FitSettingReason::UNKNOWN_PROFILE}, texts.container);
    const auto* margin = refusalFor({fit::FitSettingReason::MARGIN_OUT_OF_RANGE}, texts.margin);
    FUZZ_CHECK(next == reading.refusals.size(), detail);

    // Refused exactly when its own reader refuses it.
    if (texts.target) FUZZ_CHECK((target != nullptr) == !fit::ParseTargetSize(*texts.target), detail);
    if (texts.container)
        FUZZ_CHECK((container != nullptr) == !fit::FindContainerProfile(*texts.container), detail);
    if (texts.margin) FUZZ_CHECK((margin != nullptr) == !fit::ParseMarginPercent(*texts.margin), detail);
    for (const fit::FitSettingRefusal& refusal : reading.refusals)
        FUZZ_CHECK(!fit::RefusalMessage(refusal, "--option", "'").empty(), detail);

    if (!reading.settings) return;
    const fit::FitSettings& settings = *reading.settings;
    FUZZ_CHECK(settings.targetBytes.has_value() == texts.target.has_value(), detail);
    if (settings.targetBytes) {
        const double bytes = *settings.targetBytes;
        FUZZ_CHECK(bytes >= 1.0 && bytes <= fit::kLargestTargetBytes && bytes == std::floor(bytes),
                   detail + "\n  target bytes " + std::to_string(bytes));
    }
    FUZZ_CHECK((settings.profile != nullptr) == texts.container.has_value(), detail);
    if (settings.profile) FUZZ_CHECK(settings.profile->key == *texts.container, detail);
    FUZZ_CHECK(settings.marginPercent >= 0.0 && settings.marginPercent <= fit::kLargestMarginPercent,
               detail + "\n  margin " + std::to_string(settings.marginPercent));
    if (!texts.margin) FUZZ_CHECK(settings.marginPercent == fit::kDefaultMarginPercent, detail);
}

// --- Figures in the block's lines ------------------------------------------

bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsWordCharacter(char c) {
    return IsAsciiLetter(c) || fuzz::IsDigit(c) || c == '_';
}

// The word (lower case) on its own in the line, in any case.
bool NamesWord(std::string_view line, std::string_view word) {
    for (std::size_t i = 0; i + word.size() <= line.size(); ++i) {
        bool same = true;
        for (std::size_t k = 0; k < word.size(); ++k) same = same && (line[i + k] | 0x20) == word[k];
        if (!same) continue;
        const bool before = i > 0 && IsWordCharacter(line[i - 1]);
        const bool after = i + word.size() < line.size() && IsWordCharacter(line[i + word.size()]);
        if (!before && !after) return true;
    }
    return false;
}

bool NamesNonFinite(std::string_view line) {
    return NamesWord(line, "inf") || NamesWord(line, "nan");
}

// deductionAt: where the line's one allowed '-' before a digit stands, or npos.
void CheckFigures(std::string_view line, std::size_t deductionAt, const std::string& detail) {
    const std::string what = detail + "\n  line " + Quoted(line);
    FUZZ_CHECK(!HasControlCharacter(line), what);
    FUZZ_CHECK(!NamesNonFinite(line), what);
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (!fuzz::IsDigit(line[i])) continue;
        if (i > 0 && (IsWordCharacter(line[i - 1]) || line[i - 1] == '.')) continue;  // in a word
        if (i > 0 && line[i - 1] == '-') FUZZ_CHECK(i - 1 == deductionAt, what + " (a negative figure)");
        std::size_t end = i;
        while (end < line.size() && (fuzz::IsDigit(line[end]) || (line[end] == '.' && end + 1 < line.size() &&
                                                                  fuzz::IsDigit(line[end + 1]))))
            ++end;
        if (end < line.size() && (line[end] == 'e' || line[end] == 'E')) {
            std::size_t exponent = end + 1;
            if (exponent < line.size() && (line[exponent] == '+' || line[exponent] == '-')) ++exponent;
            FUZZ_CHECK(!(exponent < line.size() && fuzz::IsDigit(line[exponent])),
                       what + " (a figure in exponent form)");
        }
        i = end;
    }
}

// The budget lines 1 to 3 deduct: "Audio:      -" and so on.
constexpr std::size_t kDeductionSignAt = 12;

void CheckBlockFigures(const fit::FitBlock& block, const std::vector<std::string>& figureNotes,
                       const std::string& detail) {
    constexpr auto npos = std::string_view::npos;
    CheckFigures(block.heading, npos, detail);
    for (std::size_t i = 0; i < block.budget.size(); ++i) {
        const bool deducts = i >= 1 && i <= 3;
        if (deducts)
            FUZZ_CHECK(
                block.budget[i].size() > kDeductionSignAt && block.budget[i][kDeductionSignAt - 1] == ' ',
                detail + "\n  line " + Quoted(block.budget[i]));
        CheckFigures(block.budget[i], deducts ? kDeductionSignAt : npos, detail);
    }
    CheckFigures(block.rate, npos, detail);
    CheckFigures(block.plan, npos, detail);

    // The figure notes first, exactly; then the fit's own.
    FUZZ_CHECK(block.notes.size() >= figureNotes.size() &&
                   std::equal(figureNotes.begin(), figureNotes.end(), block.notes.begin()),
               detail);
    for (const std::string& note : figureNotes) {
        // The quoted field text is the user's; what follows it is not.
        std::string_view rest = note;
        if (const std::size_t quote = rest.rfind("\" reads as "); quote != npos) rest.remove_prefix(quote);
        FUZZ_CHECK(!NamesWord(rest, "nan"), detail + "\n  note " + Quoted(note));
    }
    for (std::size_t i = figureNotes.size(); i < block.notes.size(); ++i)
        CheckFigures(block.notes[i], npos, detail);
}

// --- The passes --------------------------------------------------------------

constexpr std::string_view kInputStandIn = "QUORVEL_INPUT";
constexpr std::string_view kOutputStandIn = "QUORVEL_OUTPUT";

// Each pass is one line that a shell splits into the very words of the same
// pass for plain names, each name as FfmpegFileName made it.
void CheckCommands(const fit::FitBlock& block, std::string_view input, std::string_view output,
                   const std::string& detail) {
    FUZZ_CHECK(block.commands.has_value() == (block.result.status == fit::FitStatus::FITS), detail);
    if (!block.commands) return;
    const auto plain =
        fit::FfmpegCommands(block.result, *block.profile, kInputStandIn, kOutputStandIn, block.passSettings);
    FUZZ_CHECK(plain.has_value(), detail);
    const std::string inputName = fit::FfmpegFileName(input);
    const std::string outputName = fit::FfmpegFileName(output);
    for (const std::string_view name : {std::string_view(inputName), std::string_view(outputName)}) {
        // A name ffmpeg takes for a file: no option, no protocol before a '/'.
        FUZZ_CHECK(name.starts_with('/') || name.starts_with("./") ||
                       (!name.starts_with('-') && name.find(':') == std::string_view::npos),
                   detail + "\n  name " + Quoted(name));
    }
    FUZZ_CHECK(inputName == input || inputName == "./" + std::string(input), detail);
    FUZZ_CHECK(outputName == output || outputName == "./" + std::string(output), detail);

    for (std::size_t pass = 0; pass < 2; ++pass) {
        const std::string& command = (*block.commands)[pass];
        const std::string what = detail + "\n  input " + Quoted(input) + " output " + Quoted(output) +
                                 "\n  pass " + Quoted(command);
        FUZZ_CHECK(!HasControlCharacter(command), what + " (not one line)");
        const fuzz::ShellSplit split = fuzz::SplitShellWords(command);
        FUZZ_CHECK(split.error.empty(), what + "\n  " + split.error);
        const fuzz::ShellSplit expected = fuzz::SplitShellWords((*plain)[pass]);
        FUZZ_CHECK(expected.error.empty(), what + "\n  " + expected.error);
        std::vector<std::string> expectedWords = expected.words;
        for (std::string& word : expectedWords) {
            if (word == kInputStandIn) word = inputName;
            if (word == kOutputStandIn) word = outputName;
        }
        std::string words;
        for (const std::string& word : split.words) words += " " + Quoted(word);
        FUZZ_CHECK(split.words == expectedWords, what + "\n  words" + words);
    }
}

// --- The JSON form -----------------------------------------------------------

void CheckText(const fuzz::JsonValue* value, std::string_view text, const std::string& what) {
    FUZZ_CHECK(value && value->kind == fuzz::JsonValue::Kind::STRING && value->text == text, what);
}

template <typename Texts>
void CheckList(const fuzz::JsonValue* value, const Texts& texts, const std::string& what) {
    FUZZ_CHECK(
        value && value->kind == fuzz::JsonValue::Kind::ARRAY && value->items.size() == std::size(texts),
        what);
    std::size_t i = 0;
    for (const auto& text : texts) CheckText(&value->items[i++], text, what);
}

bool IsValidUtf8(std::string_view text) {
    while (!text.empty()) {
        const std::size_t length = Utf8SequenceLength(text);
        if (length == 0) return false;
        text.remove_prefix(length);
    }
    return true;
}

void CheckJson(const fit::FitBlock& block, JsonEscaping escaping, const std::string& detail) {
    const std::string json = fit::FitBlockJson(block, escaping);
    const std::string what =
        detail + "\n  escaping " + std::to_string(static_cast<int>(escaping)) + "\n  json " + Quoted(json);
    fuzz::JsonValue value;
    std::string error;
    FUZZ_CHECK(fuzz::JsonReader::Read(json, value, error), what + "\n  " + error);
    FUZZ_CHECK(value.kind == fuzz::JsonValue::Kind::OBJECT, what);
    switch (escaping) {
        case JsonEscaping::UTF8_CHECKED:
            FUZZ_CHECK(IsValidUtf8(json), what);
            break;
        case JsonEscaping::HTML_SAFE:
            FUZZ_CHECK(json.find_first_of("<>&") == std::string::npos, what);
            break;
        case JsonEscaping::LATIN1:
            FUZZ_CHECK(std::all_of(json.begin(), json.end(), [](char c) { return c >= 0x20 && c < 0x7F; }),
                       what);
            break;
    }
    // Every text comes back as its bytes.
    CheckText(value.Member("container"), block.profile->key, what);
    CheckText(value.Member("status"), fit::StatusKey(block.result.status), what);
    CheckList(value.Member("budget"), block.budget, what);
    CheckText(value.Member("rate"), block.rate, what);
    CheckText(value.Member("plan"), block.plan, what);
    CheckList(value.Member("notes"), block.notes, what);
    CheckList(value.Member("ffmpeg"),
              block.commands ? std::vector<std::string>(block.commands->begin(), block.commands->end())
                             : std::vector<std::string>(),
              what);
    for (const std::string_view key : {"target_bytes", "seconds", "audio_bps", "video_bps", "margin"}) {
        const fuzz::JsonValue* member = value.Member(key);
        FUZZ_CHECK(member && (member->kind == fuzz::JsonValue::Kind::NUMBER ||
                              member->kind == fuzz::JsonValue::Kind::NULL_VALUE),
                   what + "\n  member " + std::string(key));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const FuzzInput input = ReadInput(std::string_view(reinterpret_cast<const char*>(data), size));
    const FieldTexts texts = ReadFieldTexts(input);
    const std::string detail = Describe(texts, input);

    fit::FitSettingsTexts settingsTexts;
    if (input.switches & TARGET_GIVEN) settingsTexts.target = input.parts[1];
    if (input.switches & CONTAINER_GIVEN) settingsTexts.container = input.parts[2];
    if (input.switches & MARGIN_GIVEN) settingsTexts.margin = input.parts[3];
    const fit::FitSettingsReading reading = fit::ReadFitSettings(settingsTexts);
    CheckSettings(settingsTexts, reading, detail);

    // Each setting as read, or the host's default for one refused.
    const fit::FitSettingsReading alone[] = {
        fit::ReadFitSettings({.target = settingsTexts.target}),
        fit::ReadFitSettings({.container = settingsTexts.container}),
        fit::ReadFitSettings({.margin = settingsTexts.margin}),
    };
    const fit::ContainerProfile* profile = alone[1].settings ? alone[1].settings->profile : nullptr;
    const auto commandProfiles = fit::ContainerProfilesMadeBy(fit::ProfileMaker::FFMPEG);
    if (!profile) profile = &commandProfiles[(input.switches >> 5) % commandProfiles.size()];

    // quorvel-cli refuses an empty name and one with a control character
    // before the fit; the fit is given only names that pass.
    const std::string_view inputName = input.parts[4];
    const std::string_view outputName = input.parts[5];
    const bool commands = (input.switches & COMMANDS) && !inputName.empty() && !outputName.empty() &&
                          !HasControlCharacter(inputName) && !HasControlCharacter(outputName);

    const fit::FitRequest request{
        .targetBytes = alone[0].settings ? alone[0].settings->targetBytes : std::nullopt,
        .profile = profile,
        .marginPercent = alone[2].settings ? alone[2].settings->marginPercent : fit::kDefaultMarginPercent,
        .commands = commands,
        .input = inputName,
        .output = outputName,
    };
    const fit::FitBlock block = fit::MakeFitBlock(texts, request);
    const std::vector<std::string> figureNotes = fit::FigureNotes(ViewsOf(texts), block.targetGiven);
    FUZZ_CHECK(block.profile == profile, detail);
    FUZZ_CHECK(block.targetGiven == request.targetBytes.has_value(), detail);
    FUZZ_CHECK(commands || !block.commands, detail);

    CheckBlockFigures(block, figureNotes, detail);
    if (commands) CheckCommands(block, inputName, outputName, detail);
    for (const JsonEscaping escaping :
         {JsonEscaping::UTF8_CHECKED, JsonEscaping::HTML_SAFE, JsonEscaping::LATIN1})
        CheckJson(block, escaping, detail);
    return 0;
}
