// Readers for what the resource tests take apart: the .res file windres
// writes, and inside it an extended dialog template and a version record.
// Every reader checks its bounds and reports a fault rather than reading
// past the end.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::restest {

using Bytes = std::vector<std::uint8_t>;

// A resource type or name, or a dialog's class or text: an ordinal or a
// string (UTF-16 in the file, narrowed here; every text of ours is ASCII).
struct NameOrOrdinal {
    std::optional<std::uint16_t> ordinal;
    std::string text;

    bool operator==(const NameOrOrdinal&) const = default;
};

struct ResEntry {
    NameOrOrdinal type;
    NameOrOrdinal name;
    std::uint32_t dataVersion = 0;
    std::uint16_t memoryFlags = 0;
    std::uint16_t language = 0;
    std::uint32_t version = 0;
    std::uint32_t characteristics = 0;
    Bytes data;
};

struct ResFile {
    std::vector<ResEntry> entries;
    std::string error;  // empty when the whole file was read
};

ResFile ParseResFile(const Bytes& bytes);

// The entry with that numeric type and name, or null.
const ResEntry* FindResource(const ResFile& file, std::uint16_t type, std::uint16_t name);

struct DialogItem {
    std::uint32_t helpId = 0, exStyle = 0, style = 0;
    std::int16_t x = 0, y = 0, width = 0, height = 0;
    std::int32_t id = 0;
    NameOrOrdinal windowClass, text;
    std::uint16_t extraCount = 0;
};

struct DialogEx {
    std::uint16_t version = 0, signature = 0;
    std::uint32_t helpId = 0, exStyle = 0, style = 0;
    std::uint16_t itemCount = 0;
    std::int16_t x = 0, y = 0, width = 0, height = 0;
    NameOrOrdinal menu, windowClass;
    std::string caption;
    std::uint16_t pointSize = 0, weight = 0;
    std::uint8_t italic = 0, charset = 0;
    std::string typeface;
    std::vector<DialogItem> items;
    std::string error;
    std::size_t trailingBytes = 0;  // after the last item
};

DialogEx ParseDialogEx(const Bytes& data);

// One node of a version record (VS_VERSIONINFO, StringFileInfo, a string
// table, a string, VarFileInfo, Var): its header, its value bytes and its
// children.
struct VersionNode {
    std::uint16_t length = 0, valueLength = 0, type = 0;
    std::string key;
    Bytes value;  // valueLength characters of UTF-16 for type 1, bytes for type 0
    Bytes tail;   // bytes after the value too short to be a child: an empty value's null
    std::vector<VersionNode> children;
};

struct VersionRecord {
    VersionNode root;
    std::string error;
};

VersionRecord ParseVersionRecord(const Bytes& data);

// A version string value as text, without its terminating null.
std::string VersionText(const VersionNode& node);

// Little-endian fields at a position the caller has checked.
inline std::uint16_t U16At(const Bytes& data, std::size_t pos) {
    return static_cast<std::uint16_t>(data[pos] | data[pos + 1] << 8);
}
inline std::uint32_t U32At(const Bytes& data, std::size_t pos) {
    return U16At(data, pos) | static_cast<std::uint32_t>(U16At(data, pos + 2)) << 16;
}

}  // namespace quorvel::restest
