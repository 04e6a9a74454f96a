// A source already at most its target, written as OUTPUT's attempt file with
// its streams unchanged rather than encoded again: its bytes copied where it
// is already in the profile's container, its streams remuxed by ffmpeg
// (-c copy) where only the container differs and holds their codecs. The
// file is then read back whole and held to the target like any attempt;
// fit/SourceKeeping decides which, from what ffprobe says of the source.
#pragma once

#include <cstdint>
#include <string>

#include "fit/SourceKeeping.h"

#include "encode/AttemptFiles.h"
#include "encode/FitEncode.h"

namespace quorvel::encode {

class EncodeStop;

struct KeptSourceRun {
    fit::KeepingDecision decision;
    bool made = false;  // file holds the source's streams, whole and at most the target
    std::int64_t bytes = 0;
    int interruptedBy = 0;
    // Where the source fits but is encoded after all: why, for a note.
    std::string note;
};

// What fit/SourceKeeping is given of the request's source: its size, and
// (only where it fits, for ffprobe runs then) its container and codecs.
fit::SourceKeepingFacts ReadSourceKeepingFacts(const FitEncodeRequest& request,
                                               const EncodeStop& termination);

// Makes file from the source where the decision keeps it; logPath takes
// ffmpeg's messages of a remux. Where not made, file is removed.
KeptSourceRun KeepSource(const FitEncodeRequest& request, AttemptFiles& files, AttemptFile& file,
                         const std::string& logPath, const EncodeStop& termination);

}  // namespace quorvel::encode
