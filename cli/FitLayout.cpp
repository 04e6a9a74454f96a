#include "cli/FitLayout.h"

#include "core/JsonText.h"

#include "fit/FitBlockJson.h"

namespace quorvel::cli {

std::string FormatFitText(const fit::FitBlock& block, std::string_view targetNote) {
    std::string out = "\n" + block.heading + "\n";
    for (const std::string& line : block.budget) out += "  " + line + "\n";
    out += "  " + block.rate + "\n";
    if (!block.picture.empty()) out += "  " + block.picture + "\n";
    out += "  " + block.plan + "\n";
    if (!block.notes.empty() || !targetNote.empty()) {
        out += "Notes on the figures:\n";
        if (!targetNote.empty()) out += "  " + std::string(targetNote) + "\n";
        for (const std::string& note : block.notes) out += "  " + note + "\n";
    }
    if (block.commands) {
        out += "ffmpeg, two passes:\n";
        for (const std::string& command : *block.commands) out += "  " + command + "\n";
    }
    return out;
}

std::string FormatFitJsonMember(const fit::FitBlock& block, std::string_view targetNote) {
    std::string json = fit::FitBlockJson(block, JsonEscaping::UTF8_CHECKED);
    if (!targetNote.empty()) {
        json.pop_back();  // the block's closing brace
        AppendJsonMember(json, "target_note", targetNote, JsonEscaping::UTF8_CHECKED);
        json += '}';
    }
    return "\"fit\":" + json;
}

}  // namespace quorvel::cli
