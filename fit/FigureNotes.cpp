#include "fit/FigureNotes.h"

#include <cmath>
#include <cstdint>

#include "core/ClipFigures.h"
#include "core/Conversions.h"
#include "core/DecimalText.h"
#include "core/FieldIds.h"

#include "dialog/DialogControls.h"

namespace quorvel::fit {

namespace {

constexpr bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The three decimal fields; the others read whole numbers.
constexpr bool ReadsDecimals(int id) {
    return id == IDC_FPS || id == IDC_GAIN || id == IDC_DISKSPACE;
}

std::string Label(int id) {
    std::string_view label = dialog::LabelTextFor(id).value_or("");
    if (label.ends_with(':')) label.remove_suffix(1);
    return std::string(label);
}

std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

// Whether the digits of a whole number read in full leave the 32-bit range,
// where the figure wraps.
bool Wraps(std::string_view number) {
    std::size_t i = 0;
    while (i < number.size() && !IsDigit(number[i])) ++i;  // white space and sign
    const bool negative = i > 0 && number[i - 1] == '-';
    std::uint64_t value = 0;
    for (; i < number.size(); ++i) {
        value = value * 10 + static_cast<std::uint64_t>(number[i] - '0');
        if (value > 0x8000'0000u) return true;
    }
    return value > (negative ? 0x8000'0000u : 0x7FFF'FFFFu);
}

// A note on how the text was read, or nothing when it was read whole.
void NoteReading(std::vector<std::string>& notes, int id, std::string_view text) {
    std::size_t consumed = 0;
    std::string value;
    if (ReadsDecimals(id)) {
        const RealPrefix number = ParseRealPrefix(text);
        consumed = number.consumed;
        value = ShortestDecimalText(number.value);
    } else {
        const LongPrefix number = ParseLongPrefix(text);
        consumed = number.consumed;
        value = FormatLong(number.value);
        if (consumed > 0 && Wraps(text.substr(0, consumed))) {
            notes.push_back(Label(id) + ": " + Quoted(text) + " reads as " + value +
                            "; whole numbers wrap at 32 bits");
            return;
        }
    }
    const std::string_view rest = text.substr(consumed);
    if (consumed > 0 && IsBlank(rest)) return;
    if (IsBlank(text)) {
        notes.push_back(Label(id) + ": empty, reads as 0");
        return;
    }
    std::string note = Label(id) + ": " + Quoted(text) + " reads as " + value;
    if (rest.starts_with(',') && rest.size() > 1 && IsDigit(rest[1])) {
        note += ReadsDecimals(id) ? "; the decimal point is \".\"" : "; this field takes whole numbers";
    } else if (!ReadsDecimals(id) && rest.starts_with('.')) {
        note += "; this field takes whole numbers";
    }
    notes.push_back(note);
}

}  // namespace

std::vector<std::string> FigureNotes(const FieldTextViews& texts, bool targetGiven) {
    std::vector<std::string> notes;
    for (std::size_t i = 0; i < kFields.size(); ++i)
        if (IsEditField(kFields[i].id)) NoteReading(notes, kFields[i].id, texts[i]);

    // The figures as typed, and as the dialog counts them.
    const std::int32_t typedFrames = ParseLong(texts[*FieldIndex(IDC_FRAMES)]);
    const std::int32_t frames = CountedFrames(typedFrames);
    if (typedFrames == 0)
        notes.push_back(Label(IDC_FRAMES) + ": 0 counts as " + FormatLong(CountedFrames(0)) + " frame");
    if (frames < 0)
        notes.push_back(Label(IDC_FRAMES) + ": " + FormatLong(frames) +
                        " is below 0: the clip has no length");
    const double typedFps = ParseReal(texts[*FieldIndex(IDC_FPS)]);
    const double fps = CountedFramesPerSecond(typedFps);
    if (typedFps == 0.0)  // -0 too
        notes.push_back(Label(IDC_FPS) + ": 0 counts as " + ShortestDecimalText(CountedFramesPerSecond(0.0)) +
                        " frame per second");
    if (fps < 0.0 || fps != fps)
        notes.push_back(Label(IDC_FPS) + ": " + ShortestDecimalText(fps) +
                        " is below 0: the clip has no length");
    const double seconds = static_cast<double>(frames) / fps;
    if (frames > 0 && fps > 0.0 && !(seconds > 0.0 && std::isfinite(seconds)))
        notes.push_back(Label(IDC_FPS) + ": " + ShortestDecimalText(fps) + " makes the length of " +
                        FormatLong(frames) + " frames " + (seconds > 0.0 ? "beyond any figure" : "0") +
                        ": the clip has no length");
    const std::int32_t audio = ParseLong(texts[*FieldIndex(IDC_AUDIO_KBIT)]);
    if (audio < 0)
        notes.push_back(Label(IDC_AUDIO_KBIT) + ": " + FormatLong(audio) +
                        " is below 0: the commands write no sound");
    if (audio == 0) notes.push_back(Label(IDC_AUDIO_KBIT) + ": 0: the commands write no sound");
    const double gain = ParseReal(texts[*FieldIndex(IDC_GAIN)]);
    if (gain != 0.0)
        notes.push_back(
            Label(IDC_GAIN) + ": " + ShortestDecimalText(gain) +
            " is left out: a two-pass encode meets the average rate it is given (the gain estimates "
            "one-pass variable-rate settings)");
    if (!targetGiven) {
        const double disk = ParseReal(texts[*FieldIndex(IDC_DISKSPACE)]);
        if (!(disk > 0.0))
            notes.push_back(Label(IDC_DISKSPACE) + ": " + ShortestDecimalText(disk) + " is no size to fill");
    }
    return notes;
}

}  // namespace quorvel::fit
