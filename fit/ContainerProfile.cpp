#include "fit/ContainerProfile.h"

namespace quorvel::fit {

namespace {

constexpr char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameIgnoringCase(std::string_view text, std::string_view lowerCase) {
    if (text.size() != lowerCase.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (LowerAscii(text[i]) != lowerCase[i]) return false;
    return true;
}

}  // namespace

const ContainerProfile* ContainerProfileForFileName(std::string_view fileName) {
    const std::size_t dot = fileName.rfind('.');
    if (dot == std::string_view::npos) return nullptr;
    const std::string_view extension = fileName.substr(dot + 1);
    if (extension.find('/') != std::string_view::npos) return nullptr;  // a dot in a folder's name
    for (const ContainerProfile& profile : ContainerProfilesMadeBy(ProfileMaker::FFMPEG))
        for (const std::string_view candidate : profile.extensions)
            if (SameIgnoringCase(extension, candidate)) return &profile;
    return nullptr;
}

std::string ContainerProfileNames() {
    std::string names;
    for (const ContainerProfile& profile : ContainerProfilesMadeBy(ProfileMaker::FFMPEG)) {
        if (!names.empty()) names += ", ";
        names += profile.key;
    }
    return names;
}

}  // namespace quorvel::fit
