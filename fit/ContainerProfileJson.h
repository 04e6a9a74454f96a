// The profile table as JSON, for what reads it outside C++: the measuring
// script, the end-to-end test, the docs' checks and the page. Each profile
// is one object whose members are its row's fields under the same names.
#pragma once

#include <string>
#include <string_view>

#include "core/JsonText.h"

#include "fit/ContainerProfile.h"

namespace quorvel::fit {

// Appends one profile as a JSON object. An option text becomes its list of
// ffmpeg words; the pass options hold the pass log's word as kPassLogName.
// With its maker, its last member is "maker": MakerKey's.
void AppendContainerProfileJson(std::string& out, const ContainerProfile& profile, JsonEscaping escaping,
                                bool withMaker = false);

// "ffmpeg" or "browser".
std::string_view MakerKey(ProfileMaker maker);

// ,"encoders":[...]: every encoder row of the table (kind, maker, encoder,
// options, the faster options, the stream's extension, rates), for scripts.
void AppendEncodersMember(std::string& out, JsonEscaping escaping);

// {"defaultProfile":KEY,"passLogPlaceholder":TEXT,"profiles":[...]} and a
// newline: the whole table, in its order, each row with its maker.
std::string ContainerProfileTableJson();

}  // namespace quorvel::fit
