#include "fit/MadeName.h"

namespace quorvel::fit {

std::string MadeFileName(std::string_view sourceName, std::string_view extension, int number) {
    if (const std::size_t slash = sourceName.rfind('/'); slash != std::string_view::npos)
        sourceName.remove_prefix(slash + 1);
    if (sourceName.empty()) sourceName = "video";
    if (const std::size_t dot = sourceName.rfind('.'); dot != std::string_view::npos && dot > 0)
        sourceName = sourceName.substr(0, dot);
    std::string name(sourceName);
    name += "-fit";
    if (number > 1) name += "-" + std::to_string(number);
    name += ".";
    name += extension;
    return name;
}

}  // namespace quorvel::fit
