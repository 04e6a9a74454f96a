// The made file's name, as every host names it.
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "fit/MadeName.h"

namespace {

TEST(MadeFileName, IsTheVideosNameWithFitTheExtensionAndANumberPastTheFirst) {
    const struct {
        std::string_view source;
        std::string_view extension;
        int number;
        std::string_view made;
    } rows[] = {
        {"clip.mov", "mp4", 1, "clip-fit.mp4"},
        {"/home/ann/Videos/clip.mov", "mkv", 1, "clip-fit.mkv"},
        {"holiday.2024.mp4", "mp4", 1, "holiday.2024-fit.mp4"},  // the last dot only
        {"clip", "webm", 1, "clip-fit.webm"},
        {".mov", "mp4", 1, ".mov-fit.mp4"},  // a dot first is the name's
        {"folder.d/clip", "mp4", 1, "clip-fit.mp4"},
        {"", "mp4", 1, "video-fit.mp4"},
        {"clip.mov", "mp4", 2, "clip-fit-2.mp4"},
        {"clip.mov", "mp4", 12, "clip-fit-12.mp4"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.source) + " #" + std::to_string(row.number));
        EXPECT_EQ(quorvel::fit::MadeFileName(row.source, row.extension, row.number), row.made);
    }
}

}  // namespace
