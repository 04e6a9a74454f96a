// What quorvel-cli shows of --encode on stderr, and its JSON member: the
// progress (on a terminal one line redrawn in place, elsewhere a line at
// every tenth of a pass), a line for each attempt and the summary. The
// encode itself runs in encode/; here its reports are only laid out.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "fit/NextAttempt.h"

#include "encode/FitEncode.h"

namespace quorvel::cli {

// "attempt 1, pass 2 of 2: 42 %, 3.1x, 0:12 left"; the speed and the time
// left where known.
std::string ProgressText(const encode::EncodeProgress& progress);

// What to write to stderr for each report, and before any other line.
class ProgressDisplay {
public:
    explicit ProgressDisplay(bool terminal) : m_terminal(terminal) {}

    // On a terminal the line again, from its start, covering the last one;
    // elsewhere a whole line where the pass passed another tenth, else nothing.
    std::string Show(const encode::EncodeProgress& progress);
    // Whatever stands on the terminal's line wiped, so that a line can follow.
    std::string Clear();

private:
    bool m_terminal;
    std::size_t m_shownLength = 0;  // of the line in place
    int m_attempt = 0;
    int m_pass = 0;
    int m_tenthsShown = 0;
};

// "attempt 1: video 1244162 bit/s, 10512345 bytes, 100.26 % of the target: over, again at 1201234 bit/s"
std::string AttemptText(int attempt, const encode::EncodeAttempt& figures,
                        const fit::AttemptDecision& decision, std::int64_t targetBytes);

// "out.mp4: 10412345 bytes, 99.30 % of the target, 1 attempt, 41.2 s"; a
// source kept says so in place of the attempts.
std::string SummaryText(std::string_view output, const encode::FitEncodeOutcome& outcome);

// "encode":{"output":...,"bytes":N,"share":99.3,"kept_source":false,"kept_as":null,
//           "attempts":[{"video_bps":N,"bytes":N}],"seconds":41.2}
std::string FormatEncodeJsonMember(std::string_view output, const encode::FitEncodeOutcome& outcome);

}  // namespace quorvel::cli
