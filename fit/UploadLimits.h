// The upload limits a target can be chosen from (the table fit/UploadLimits.def)
// and the file size each offers: the limit itself for a file uploaded as it is,
// or for mail the largest file whose encoded form fits the message limit.
#pragma once

#include <cstdint>
#include <string_view>

namespace quorvel::fit {

// How the service carries the file, which decides how much of the limit it may take.
enum class UploadCarriage {
    AS_IS,        // uploaded as it is: the limit is the file's
    BASE64_MAIL,  // attached to a mail: the limit counts the whole message, the file base64 in it
};

struct UploadLimit {
    std::string_view key;    // for scripts and --target: "icloud-mail"
    std::string_view label;  // for people: "iCloud Mail"
    std::int64_t limitBytes;
    std::string_view publishedLimit;  // as the service states it: "20 MB"
    UploadCarriage carriage;
    std::string_view source;   // an https address of the service's own page
    std::string_view checked;  // the ISO date the source was last read
};

inline constexpr UploadLimit kUploadLimits[] = {
#define UPLOAD_LIMIT(key, label, bytes, published, carriage, source, checked) \
    {key, label, bytes, published, UploadCarriage::carriage, source, checked},
#include "fit/UploadLimits.def"
#undef UPLOAD_LIMIT
};

// Base64 (RFC 2045) writes 4 characters for every 3 bytes begun, in lines of at
// most 76 characters, each ended by CRLF.
inline constexpr std::int64_t kBase64LineCharacters = 76;

// What a mail holds beside the encoded file, counted against its limit: the
// message's headers, which grow on the way (Received lines, DKIM signatures:
// a few kilobytes), a short text part and the attachment's MIME part headers
// and boundaries. 16 KiB leaves room for long recipient lists and a signature.
inline constexpr std::int64_t kMailAllowanceBytes = 16384;

// The bytes fileBytes take base64-encoded in a mail, line ends included; 0 for none.
std::int64_t MailEncodedBytes(std::int64_t fileBytes);

// The largest file whose encoded form and kMailAllowanceBytes fit in limitBytes; 0 where none does.
std::int64_t LargestMailedFileBytes(std::int64_t limitBytes);

// The file size a limit offers, by its carriage.
std::int64_t OfferedFileBytes(const UploadLimit& limit);

}  // namespace quorvel::fit
