// The version record of Quorvel.exe (RT_VERSION 1), built here as bytes
// because windres stores an empty VALUE with length 1; ours has length 0.
#pragma once

#include <string_view>

#include "res/ByteWriter.h"

namespace quorvel::res {

struct VersionString {
    std::string_view key;
    std::string_view value;
};

// The one string table, "040704B0", in the record's order.
inline constexpr VersionString kVersionStrings[] = {
    {"CompanyName", ""},
    {"FileDescription", "MFC-Anwendung Quorvel"},
    {"FileVersion", "1, 0, 0, 1"},
    {"InternalName", "Quorvel"},
    {"LegalTrademarks", ""},
    {"OriginalFilename", "Quorvel.EXE"},
    {"ProductName", "Anwendung Quorvel"},
    {"ProductVersion", "1, 0, 0, 1"},
};

inline constexpr unsigned kVersionLanguage = 0x0407;  // German (Germany)
inline constexpr unsigned kVersionCodePage = 1200;    // UTF-16

// VS_VERSIONINFO with its VS_FIXEDFILEINFO, StringFileInfo and VarFileInfo.
Bytes VersionRecordBytes();

}  // namespace quorvel::res
