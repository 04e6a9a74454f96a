#include "res/VersionRecord.h"

#include <cstdio>
#include <string>

namespace quorvel::res {
namespace {

constexpr std::uint32_t kVersionMs = 0x00010000;  // 1.0
constexpr std::uint32_t kVersionLs = 0x00000001;  // 0.1

enum class ValueType : unsigned { Binary = 0, Text = 1 };

void PadTo4(Bytes& out) {
    while (out.size() % 4 != 0) out.push_back(0);
}

void PutWide(Bytes& out, std::string_view text) {
    for (char c : text) PutU16(out, static_cast<unsigned char>(c));
    PutU16(out, 0);
}

// One node of the record: wLength, wValueLength, wType, key, then the value
// and the children, each starting on a 4-byte boundary. wLength ends at the
// node's last byte, without trailing padding.
Bytes Node(std::string_view key, unsigned valueLength, ValueType type, const Bytes& value,
           const std::vector<Bytes>& children = {}) {
    Bytes out;
    PutU16(out, 0);  // wLength, filled in below
    PutU16(out, valueLength);
    PutU16(out, static_cast<unsigned>(type));
    PutWide(out, key);
    if (!value.empty()) {
        PadTo4(out);
        out.insert(out.end(), value.begin(), value.end());
    }
    for (const Bytes& child : children) {
        PadTo4(out);
        out.insert(out.end(), child.begin(), child.end());
    }
    out[0] = static_cast<std::uint8_t>(out.size() & 0xFFu);
    out[1] = static_cast<std::uint8_t>(out.size() >> 8);
    return out;
}

Bytes FixedFileInfo() {
    Bytes out;
    PutU32(out, 0xFEEF04BD);  // dwSignature
    PutU32(out, 0x00010000);  // dwStrucVersion
    PutU32(out, kVersionMs);  // dwFileVersionMS
    PutU32(out, kVersionLs);  // dwFileVersionLS
    PutU32(out, kVersionMs);  // dwProductVersionMS
    PutU32(out, kVersionLs);  // dwProductVersionLS
    PutU32(out, 0x3F);        // dwFileFlagsMask: VS_FFI_FILEFLAGSMASK
    PutU32(out, 0);           // dwFileFlags
    PutU32(out, 0x4);         // dwFileOS: VOS__WINDOWS32
    PutU32(out, 0x1);         // dwFileType: VFT_APP
    PutU32(out, 0);           // dwFileSubtype
    PutU32(out, 0);           // dwFileDateMS
    PutU32(out, 0);           // dwFileDateLS
    return out;
}

}  // namespace

Bytes VersionRecordBytes() {
    std::vector<Bytes> strings;
    for (const VersionString& entry : kVersionStrings) {
        // A value's length counts its terminating null, but an empty value
        // has length 0. Its null is stored all the same: readers that take a
        // value as a null-terminated string (windres -i among them) need it.
        Bytes value;
        PutWide(value, entry.value);
        const unsigned length = entry.value.empty() ? 0u : static_cast<unsigned>(entry.value.size() + 1);
        strings.push_back(Node(entry.key, length, ValueType::Text, value));
    }
    char tableKey[9];
    std::snprintf(tableKey, sizeof tableKey, "%04X%04X", kVersionLanguage, kVersionCodePage);
    Bytes stringTable = Node(tableKey, 0, ValueType::Text, {}, strings);
    Bytes stringFileInfo = Node("StringFileInfo", 0, ValueType::Text, {}, {stringTable});

    Bytes translation;
    PutU16(translation, kVersionLanguage);
    PutU16(translation, kVersionCodePage);
    Bytes var =
        Node("Translation", static_cast<unsigned>(translation.size()), ValueType::Binary, translation);
    Bytes varFileInfo = Node("VarFileInfo", 0, ValueType::Text, {}, {var});

    Bytes fixed = FixedFileInfo();
    return Node("VS_VERSION_INFO", static_cast<unsigned>(fixed.size()), ValueType::Binary, fixed,
                {stringFileInfo, varFileInfo});
}

}  // namespace quorvel::res
