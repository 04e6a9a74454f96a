// Writes the page's data block: the dialog's table, the field keys, which
// field each label names, the texts the page shows, and what the fit
// section offers (the container profiles, the media), as one JSON object
// that the page reads once when it starts. Built from the same tables as
// every host, and run at build time under Node's WASI:
//   quorvel_page_data OUTPUT.json
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>

#include "core/Conversions.h"
#include "core/DecimalText.h"
#include "core/FieldIds.h"
#include "core/Fields.h"
#include "core/GeneratedFile.h"
#include "core/JsonText.h"
#include "core/Units.h"

#include "fit/ContainerProfile.h"
#include "fit/FitBlockJson.h"
#include "fit/FitPlan.h"
#include "fit/MediaPresets.h"
#include "fit/NextAttempt.h"
#include "fit/UploadLimitsJson.h"

#include "dialog/DialogControls.h"
#include "dialog/DialogGeometry.h"
#include "dialog/DialogTemplate.h"

#include "web/module/FitSection.h"
#include "web/module/NextAttemptJson.h"
#include "web/module/SourceFigures.h"
#include "web/module/SourceKeepingJson.h"
#include "web/module/SourceRate.h"

namespace {

using quorvel::dialog::ControlSpec;
using quorvel::dialog::StyleSet;

// Where a field's visible label alone does not say what the field is, the
// name a screen reader gives it: the seconds' label continues the minutes'
// row ("and (sec):").
struct AccessibleName {
    int id;
    std::string_view name;
};
constexpr AccessibleName kAccessibleNames[] = {{IDC_SECONDS, "Clip length (sec)"}};

std::string_view AccessibleNameOf(int id) {
    for (const AccessibleName& entry : kAccessibleNames)
        if (entry.id == id) return entry.name;
    return {};
}

std::string_view StyleSetName(StyleSet set) {
    switch (set) {
        case StyleSet::GROUP:
            return "GROUP";
        case StyleSet::LABEL:
            return "LABEL";
        case StyleSet::FIELD:
            return "FIELD";
        case StyleSet::NOTE:
            return "NOTE";
        case StyleSet::RESULT:
            return "RESULT";
        case StyleSet::CONTACT:
            return "CONTACT";
        case StyleSet::EXIT:
            return "EXIT";
    }
    return "";
}

std::string_view KeyOf(int fieldId) {
    const auto index = quorvel::FieldIndex(fieldId);
    return index ? quorvel::kFields[*index].key : std::string_view{};
}

// The block sits in a <script> element.
constexpr auto kEscaping = quorvel::JsonEscaping::HTML_SAFE;

void AppendMember(std::string& out, std::string_view name, std::string_view text) {
    quorvel::AppendJsonMember(out, name, text, kEscaping);
}
void AppendMember(std::string& out, std::string_view name, long long number) {
    quorvel::AppendJsonValueMember(out, name, std::to_string(number));
}

void AppendControl(std::string& out, const ControlSpec& control) {
    out += "{\"id\":";
    out += std::to_string(control.id);
    AppendMember(out, "set", StyleSetName(control.set));
    AppendMember(out, "x", control.x);
    AppendMember(out, "y", control.y);
    AppendMember(out, "width", control.width);
    AppendMember(out, "height", control.height);
    AppendMember(out, "text", control.text);
    if (const std::string_view key = KeyOf(control.id); !key.empty()) {
        AppendMember(out, "key", key);
        out += ",\"editable\":";
        out += quorvel::IsEditField(control.id) ? "true" : "false";
        if (const std::string_view name = AccessibleNameOf(control.id); !name.empty())
            AppendMember(out, "accessibleName", name);
    }
    if (control.set == StyleSet::LABEL) {
        for (const quorvel::FieldInfo& field : quorvel::kFields)
            if (quorvel::dialog::LabelFor(field.id) == &control) AppendMember(out, "names", field.key);
    }
    out += '}';
}

// What the page reads of a maker's rows: a row's key, label and extensions,
// and for the browser's what its worker encodes with. The module plans with
// the whole rows; the browser's whole rows are web/module/WriteBrowserProfiles.cpp's.
void AppendProfiles(std::string& out, quorvel::fit::ProfileMaker maker) {
    const auto profiles = quorvel::fit::ContainerProfilesMadeBy(maker);
    for (const quorvel::fit::ContainerProfile& profile : profiles) {
        if (&profile != profiles.data()) out += ',';
        out += "{\"key\":";
        quorvel::AppendJsonString(out, profile.key, kEscaping);
        AppendMember(out, "label", profile.label);
        quorvel::AppendJsonListMember(out, "extensions", profile.extensions, kEscaping);
        if (maker == quorvel::fit::ProfileMaker::BROWSER) {
            AppendMember(out, "muxer", profile.muxer);
            AppendMember(out, "videoEncoder", profile.video.encoder);
            AppendMember(out, "audioEncoder", profile.audio.encoder);
        }
        out += '}';
    }
}

// The fit section: its default margin, the ffmpeg profiles for its
// commands' select, the browser's profiles for what the page makes itself
// ("madeHere"), the media whose largest file sets the target, each shown
// with its size in the dialog's MB and set as an exact byte count, and the
// upload limits ("uploadLimits"), each set by its key.
void AppendFitSection(std::string& out) {
    out += "\"fit\":{\"defaultMargin\":";
    quorvel::AppendJsonString(out, quorvel::ShortestDecimalText(quorvel::fit::kDefaultMarginPercent),
                              kEscaping);
    AppendMember(out, "defaultContainer", quorvel::fit::kDefaultContainerProfile.key);
    out += ",\"containers\":[";
    AppendProfiles(out, quorvel::fit::ProfileMaker::FFMPEG);
    out += "],\"madeHere\":[";
    AppendProfiles(out, quorvel::fit::ProfileMaker::BROWSER);
    out += "],\"media\":[";
    for (const quorvel::fit::MediaPreset& medium : quorvel::fit::kMediaPresets) {
        if (&medium != quorvel::fit::kMediaPresets) out += ',';
        out += "{\"key\":";
        quorvel::AppendJsonString(out, medium.key, kEscaping);
        AppendMember(out, "label",
                     std::string(medium.name) + ": " +
                         quorvel::FormatMegabytes(static_cast<double>(medium.largestFileBytes) /
                                                  quorvel::kBytesPerMegabyte) +
                         " MB");
        AppendMember(out, "target", std::to_string(medium.largestFileBytes) + " B");
        out += '}';
    }
    out += "],\"uploadLimits\":" + quorvel::fit::UploadLimitsJson(kEscaping) + "}";
}

// The orders of the lists of figures and texts the module takes, each from
// the C++ table that reads the list, so that the page writes them by name.
template <typename Names>
void AppendNames(std::string& out, std::string_view member, const Names& names) {
    quorvel::AppendJsonString(out, member, kEscaping);
    out += ":[";
    for (const auto& name : names) {
        if (&name != &names[0]) out += ',';
        quorvel::AppendJsonString(out, name, kEscaping);
    }
    out += ']';
}

void AppendOrders(std::string& out) {
    namespace web = quorvel::web;
    out += "\"orders\":{";
    std::string_view timing[std::size(web::kPacketTimingFigures)];
    for (std::size_t i = 0; i < std::size(timing); ++i) timing[i] = web::kPacketTimingFigures[i].name;
    AppendNames(out, "sectionTexts", web::kSectionTextNames);
    out += ',';
    AppendNames(out, "sourceVideo", web::kVideoFigureNames);
    out += ',';
    AppendNames(out, "sourceAudio", web::kAudioFigureNames);
    out += ',';
    AppendNames(out, "sourceTiming", timing);
    out += ',';
    AppendNames(out, "goal", web::kGoalFigureNames);
    out += ',';
    AppendNames(out, "attempt", web::kAttemptFigureNames);
    out += ',';
    AppendNames(out, "keepingFigures", web::kKeepingFigureNames);
    out += ',';
    AppendNames(out, "keepingTexts", web::kKeepingTextNames);
    out += '}';
}

// The words the module's JSON writes that the page compares by, each under
// its enumerator's name, written by the function that writes it there.
template <typename Enum, typename Word>
void AppendWords(std::string& out, std::string_view member,
                 std::initializer_list<std::pair<std::string_view, Enum>> values, Word word) {
    quorvel::AppendJsonString(out, member, kEscaping);
    out += ":{";
    for (const auto& [name, value] : values) {
        if (name != values.begin()->first) out += ',';
        quorvel::AppendJsonString(out, name, kEscaping);
        out += ':';
        quorvel::AppendJsonString(out, word(value), kEscaping);
    }
    out += '}';
}

void AppendWordTables(std::string& out) {
    using quorvel::fit::AttemptStep;
    using quorvel::fit::AudioMode;
    using quorvel::fit::FitStatus;
    out += "\"words\":{";
    AppendWords<FitStatus>(out, "status",
                           {{"FITS", FitStatus::FITS},
                            {"NO_ROOM", FitStatus::NO_ROOM},
                            {"NO_LENGTH", FitStatus::NO_LENGTH},
                            {"NO_TARGET", FitStatus::NO_TARGET},
                            {"RATE_OUT_OF_RANGE", FitStatus::RATE_OUT_OF_RANGE}},
                           quorvel::fit::StatusKey);
    out += ',';
    AppendWords<AudioMode>(
        out, "audioMode",
        {{"ENCODE", AudioMode::ENCODE}, {"COPY", AudioMode::COPY}, {"NONE", AudioMode::NONE}},
        quorvel::fit::AudioModeKey);
    out += ',';
    AppendWords<AttemptStep>(out, "step",
                             {{"ENCODE_AGAIN", AttemptStep::ENCODE_AGAIN},
                              {"KEEP", AttemptStep::KEEP},
                              {"NONE_FITS", AttemptStep::NONE_FITS}},
                             quorvel::web::StepKey);
    out += ',';
    AppendWords<StyleSet>(out, "controlSet",
                          {{"GROUP", StyleSet::GROUP},
                           {"LABEL", StyleSet::LABEL},
                           {"FIELD", StyleSet::FIELD},
                           {"NOTE", StyleSet::NOTE},
                           {"RESULT", StyleSet::RESULT},
                           {"CONTACT", StyleSet::CONTACT},
                           {"EXIT", StyleSet::EXIT}},
                          StyleSetName);
    out += '}';
}

std::string PageData() {
    std::string out = "{\"dialog\":{\"width\":";
    out += std::to_string(DIALOG_WIDTH);
    AppendMember(out, "height", DIALOG_HEIGHT);
    out += '}';
    AppendMember(out, "caption", DIALOG_CAPTION);
    AppendMember(out, "failureText", DIALOG_HANDLER_FAILED_TEXT);
    AppendMember(out, "baseUnitLetters", quorvel::dialog::kBaseUnitLetters);
    // The fields a read video's rate and count go into, as --probe applies them.
    out += ",\"probeFields\":{\"fps\":";
    quorvel::AppendJsonString(out, KeyOf(IDC_FPS), kEscaping);
    AppendMember(out, "frames", KeyOf(IDC_FRAMES));
    out += '}';
    out += ",\"controls\":[";
    for (const ControlSpec& control : quorvel::dialog::kControls) {
        if (&control != quorvel::dialog::kControls) out += ',';
        out += "\n";
        AppendControl(out, control);
    }
    out += "],\n";
    AppendFitSection(out);
    out += ",\n";
    AppendOrders(out);
    out += ",\n";
    AppendWordTables(out);
    out += "}\n";
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    return quorvel::WriteGeneratedFile(argc, argv, "quorvel_page_data", [] { return PageData(); });
}
