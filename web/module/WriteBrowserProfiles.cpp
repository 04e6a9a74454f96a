// Writes the browser's rows of the profile table whole, as the profile
// table's JSON writes each row, for the tests that hold them to what the
// media library writes (the page's data block carries only what the page
// reads of them). Run at build time under Node's WASI:
//   quorvel_browser_profiles OUTPUT.json
#include <string>

#include "core/GeneratedFile.h"
#include "core/JsonText.h"

#include "fit/ContainerProfile.h"
#include "fit/ContainerProfileJson.h"

namespace {

std::string BrowserProfiles() {
    std::string out = "{\"profiles\":[";
    const auto profiles = quorvel::fit::ContainerProfilesMadeBy(quorvel::fit::ProfileMaker::BROWSER);
    for (const quorvel::fit::ContainerProfile& profile : profiles) {
        if (&profile != profiles.data()) out += ",\n";
        quorvel::fit::AppendContainerProfileJson(out, profile, quorvel::JsonEscaping::UTF8_CHECKED, true);
    }
    out += ']';
    // The encoders' rows too, which the overheads' script reads beside them.
    quorvel::fit::AppendEncodersMember(out, quorvel::JsonEscaping::UTF8_CHECKED);
    return out + "}\n";
}

}  // namespace

int main(int argc, char** argv) {
    return quorvel::WriteGeneratedFile(argc, argv, "quorvel_browser_profiles",
                                       [] { return BrowserProfiles(); });
}
