#include "fit/UploadLimitsJson.h"

#include "core/DecimalText.h"

#include "fit/UploadLimits.h"

namespace quorvel::fit {

std::string UploadLimitsJson(JsonEscaping escaping) {
    std::string out = "[";
    for (const UploadLimit& limit : kUploadLimits) {
        if (&limit != kUploadLimits) out += ',';
        out += "{\"key\":";
        AppendJsonString(out, limit.key, escaping);
        AppendJsonMember(out, "label", limit.label, escaping);
        AppendJsonMember(out, "target", limit.key, escaping);
        AppendJsonValueMember(out, "bytes", IntegerText(OfferedFileBytes(limit)));
        AppendJsonMember(out, "limit", limit.publishedLimit, escaping);
        AppendJsonMember(out, "source", limit.source, escaping);
        AppendJsonMember(out, "checked", limit.checked, escaping);
        out += '}';
    }
    out += ']';
    return out;
}

}  // namespace quorvel::fit
