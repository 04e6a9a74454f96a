// The name of the file made of a video: named after it, with "-fit" and the
// profile's extension, so that "clip.mov" made in MP4 is "clip-fit.mp4" on
// every host, and a file the maker would otherwise reuse gets a number:
// "clip-fit-2.mp4".
#pragma once

#include <string>
#include <string_view>

namespace quorvel::fit {

// sourceName is the video's name, with or without its folder ("/" between
// them); number counts from 1, which has none. A name of a dot and an
// extension only (".mov") keeps its dot; an empty one is "video".
std::string MadeFileName(std::string_view sourceName, std::string_view extension, int number = 1);

}  // namespace quorvel::fit
