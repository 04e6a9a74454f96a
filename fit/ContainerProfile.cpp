#include "fit/ContainerProfile.h"

namespace quorvel::fit {

namespace {

constexpr char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

const ContainerProfile* ContainerProfileForFileName(std::string_view fileName) {
    const std::size_t dot = fileName.rfind('.');
    if (dot == std::string_view::npos) return nullptr;
    const std::string_view extension = fileName.substr(dot + 1);
    if (extension.find('/') != std::string_view::npos) return nullptr;  // a dot in a folder's name
    for (const ContainerProfile& profile : kContainerProfiles) {
        if (profile.name.size() != extension.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < extension.size(); ++i) same = same && LowerAscii(extension[i]) == profile.name[i];
        if (same) return &profile;
    }
    return nullptr;
}

std::string ContainerProfileNames() {
    std::string names;
    for (const ContainerProfile& profile : kContainerProfiles) {
        if (!names.empty()) names += ", ";
        names += profile.name;
    }
    return names;
}

}  // namespace quorvel::fit
