// The page's question whether a video that fits is kept, answered in JSON.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "web/module/SourceKeepingJson.h"

namespace {

struct KeepingJsonCase {
    const char* name;
    std::vector<std::string> texts;
    std::vector<double> figures;
    const char* json;
};

TEST(SourceKeepingJsonTest, AnswersTheRuleForTheBrowsersRows) {
    const std::vector<double> fits = {1828133, 8000000, 0, 0, 0};
    const KeepingJsonCase cases[] = {
        {"an MP4 into the page's MP4: its own bytes",
         {"browser-mp4", "mov,mp4,m4a,3gp,3g2,mj2", "clip.mp4", "h264", "aac", ""},
         fits,
         R"({"keeping":"copy","reason":"same_container","codec":"","note":""})"},
        {"a MOV into the page's MP4: remuxed",
         {"browser-mp4", "mov,mp4,m4a,3gp,3g2,mj2", "IMG_0001.MOV", "h264", "aac", ""},
         fits,
         R"({"keeping":"remux","reason":"codecs_held","codec":"","note":""})"},
        {"H.264 into the page's WebM: encoded, said why",
         {"browser-webm", "mov,mp4,m4a,3gp,3g2,mj2", "clip.mp4", "h264", "aac", ""},
         fits,
         R"({"keeping":"encode","reason":"codec_not_held","codec":"h264",)"
         R"("note":"the source fits, but webm does not hold its h264 as it is: it is encoded"})"},
        {"encode anyway",
         {"browser-mp4", "mov,mp4,m4a,3gp,3g2,mj2", "clip.mp4", "h264", "aac", ""},
         {1828133, 8000000, 1, 0, 0},
         R"({"keeping":"encode","reason":"reencode_asked","codec":"","note":""})"},
        {"size not known",
         {"browser-mp4", "mov,mp4,m4a,3gp,3g2,mj2", "clip.mp4", "h264", "aac", ""},
         {NAN, 8000000, 0, 0, 0},
         R"({"keeping":"encode","reason":"size_unknown","codec":"","note":"the source's size is not known, so it is encoded"})"},
        {"an ffmpeg row is not the page's",
         {"mp4", "mov,mp4,m4a,3gp,3g2,mj2", "clip.mp4", "h264", "aac", ""},
         fits,
         R"({"keeping":"encode","reason":"size_unknown","codec":"","note":""})"},
        {"figures missing",
         {"browser-mp4"},
         {},
         R"({"keeping":"encode","reason":"size_unknown","codec":"","note":""})"},
    };
    for (const KeepingJsonCase& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(quorvel::web::SourceKeepingJson(row.texts, row.figures), row.json);
    }
}

}  // namespace
