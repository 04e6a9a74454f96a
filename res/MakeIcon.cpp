// Writes the application icon from its pixel text:
//   quorvel_make_icon <AppIcon.txt> [--ico <file>] [--png<size> <file>]...
// The .ico holds every image of the text in its order; each --png<size>
// writes the image of that size.
#include <cstdio>
#include <string>
#include <string_view>

#include "res/FileBytes.h"
#include "res/IconFile.h"
#include "res/IconPixels.h"
#include "res/PngFile.h"

namespace {

int Usage() {
    std::fprintf(stderr, "usage: quorvel_make_icon <pixels.txt> [--ico <file>] [--png<size> <file>]...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace quorvel::res;
    if (argc < 2 || argc % 2 != 0) return Usage();
    const std::string source = argv[1];
    std::optional<std::string> text = ReadWholeFile(source);
    if (!text) {
        std::fprintf(stderr, "quorvel_make_icon: cannot read %s\n", source.c_str());
        return 1;
    }
    IconText icon = ParseIconText(*text);
    if (!icon.error.empty()) {
        std::fprintf(stderr, "%s: %s\n", source.c_str(), icon.error.c_str());
        return 1;
    }
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string_view option = argv[i];
        const std::string target = argv[i + 1];
        Bytes bytes;
        if (option == "--ico") {
            bytes = IcoFileBytes(icon.images);
        } else if (option.substr(0, 5) == "--png") {
            const IconImage* found = nullptr;
            for (const IconImage& image : icon.images)
                if (std::to_string(image.size) == option.substr(5)) found = &image;
            if (found == nullptr) {
                std::fprintf(stderr, "quorvel_make_icon: no image for %s\n", argv[i]);
                return 1;
            }
            bytes = PngFileBytes(*found);
        } else {
            return Usage();
        }
        if (!WriteWholeFile(target, bytes)) {
            std::fprintf(stderr, "quorvel_make_icon: cannot write %s\n", target.c_str());
            return 1;
        }
    }
    return 0;
}
