#include "fit/UploadLimits.h"

namespace quorvel::fit {

std::int64_t MailEncodedBytes(std::int64_t fileBytes) {
    if (fileBytes <= 0) return 0;
    const std::int64_t characters = (fileBytes + 2) / 3 * 4;
    const std::int64_t lines = (characters + kBase64LineCharacters - 1) / kBase64LineCharacters;
    return characters + 2 * lines;
}

std::int64_t LargestMailedFileBytes(std::int64_t limitBytes) {
    const std::int64_t room = limitBytes - kMailAllowanceBytes;
    if (room < MailEncodedBytes(1)) return 0;
    // 57 bytes fill one line of 76 characters and its CRLF, 78 bytes: start
    // from that ratio and step to the exact edge, the encoding growing in steps.
    std::int64_t bytes = room / 78 * 57;
    while (MailEncodedBytes(bytes + 1) <= room) ++bytes;
    while (bytes > 0 && MailEncodedBytes(bytes) > room) --bytes;
    return bytes;
}

std::int64_t OfferedFileBytes(const UploadLimit& limit) {
    switch (limit.carriage) {
        case UploadCarriage::AS_IS:
            return limit.limitBytes;
        case UploadCarriage::BASE64_MAIL:
            return LargestMailedFileBytes(limit.limitBytes);
    }
    return 0;
}

}  // namespace quorvel::fit
