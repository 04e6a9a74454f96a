// The files the resource tests read, by paths the build passes in.
#pragma once

#include <string>

#include "res/FileBytes.h"

#include "tests/res/ResFile.h"

namespace quorvel::restest {

inline Bytes ReadBytes(const std::string& path) {
    std::optional<std::string> text = res::ReadWholeFile(path);
    return text ? Bytes(text->begin(), text->end()) : Bytes{};
}

#ifdef QUORVEL_RES_FILE
// The compiled resource script, parsed once for all tests.
inline const ResFile& CompiledResources() {
    static const ResFile file = ParseResFile(ReadBytes(QUORVEL_RES_FILE));
    return file;
}
#endif

}  // namespace quorvel::restest
