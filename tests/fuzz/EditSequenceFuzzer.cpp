// Random edit sequences on the in-memory field set, from the opening state.
// The input is a list of edits separated by NUL bytes (a window's text ends
// at its first NUL anyway): the first byte of each picks the edit field,
// '0' to '8' in dialog order (frames, fps, minutes, seconds, audio_kbyte,
// audio_kbit, video, gain, disk; other bytes wrap around), the rest is the
// field's new whole text.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/Conversions.h"
#include "core/MemoryFieldSet.h"

#include "tests/fuzz/FuzzChecks.h"

using namespace quorvel;
using quorvel::fuzz::Quoted;

namespace {

struct Edit {
    int id;
    std::string_view text;
};

std::vector<Edit> ReadEdits(std::string_view input) {
    std::vector<Edit> edits;
    while (!input.empty()) {
        const std::size_t end = std::min(input.find('\0'), input.size());
        const std::string_view record = input.substr(0, end);
        input.remove_prefix(std::min(end + 1, input.size()));
        if (record.empty()) continue;
        edits.push_back({fuzz::EditFieldFor(record[0]), record.substr(1)});
    }
    return edits;
}

// The fields a change of this field's kind writes; all others keep their text.
struct Writes {
    std::vector<int> longTexts;  // written with FormatLong
    bool total;                  // disk space and byte count from the common tail
    bool bytesOnly;              // the disk-space edit: the byte count, not the disk space
};

Writes WritesFor(int id) {
    switch (KindForField(id).value_or(RECALC_VIDEO)) {
        case RECALC_FRAMES_RATE:
            return {{IDC_MINUTES, IDC_SECONDS}, true, false};
        case RECALC_LENGTH:
            return {{IDC_FRAMES}, true, false};
        case RECALC_AUDIO_KBYTE:
            return {{IDC_AUDIO_KBIT}, true, false};
        case RECALC_AUDIO_KBIT:
            return {{IDC_AUDIO_KBYTE}, true, false};
        case RECALC_DISKSPACE:
            return {{IDC_VIDEO_KBIT}, false, true};
        default:
            return {{}, true, false};
    }
}

std::string Describe(const FieldTexts& texts) {
    std::string out;
    for (std::size_t i = 0; i < kFields.size(); ++i)
        out += std::string(kFields[i].key) + "=" + Quoted(texts[i]) + " ";
    return out;
}

void CheckEdit(const Edit& edit, const FieldTexts& before, const FieldTexts& after) {
    const std::string detail = "edit " + std::string(kFields[*FieldIndex(edit.id)].key) + " " +
                               Quoted(edit.text) + "\n  before " + Describe(before) + "\n  after  " +
                               Describe(after);
    const Writes writes = WritesFor(edit.id);
    for (std::size_t i = 0; i < kFields.size(); ++i) {
        const int id = kFields[i].id;
        const bool writtenLong =
            std::find(writes.longTexts.begin(), writes.longTexts.end(), id) != writes.longTexts.end();
        if (id == edit.id) {
            // The recalculation never writes the field under the user's fingers.
            FUZZ_CHECK(after[i] == edit.text, detail);
        } else if (writtenLong) {
            FUZZ_CHECK(fuzz::IsLongText(after[i]), detail);
        } else if (id == IDC_DISKSPACE && writes.total) {
            FUZZ_CHECK(fuzz::IsMegabytesText(after[i]), detail);
        } else if (id == IDC_BYTES) {
            std::int64_t count = 0;
            FUZZ_CHECK(fuzz::ReadBytesText(after[i], count), detail);
        } else {
            FUZZ_CHECK(after[i] == before[i], detail);
        }
    }
    // The kByte figure shown after a kbit edit is the kbit figure over 8.
    if (edit.id == IDC_AUDIO_KBIT)
        FUZZ_CHECK(after[*FieldIndex(IDC_AUDIO_KBYTE)] == FormatLong(ParseLong(edit.text) / 8), detail);
    // The tail writes one size twice: in MB and truncated to bytes. A nonzero
    // count means the size was finite and below 2^63, so the two agree.
    if (writes.total) {
        std::int64_t count = 0;
        fuzz::ReadBytesText(after[*FieldIndex(IDC_BYTES)], count);
        const double megabytes = ParseReal(after[*FieldIndex(IDC_DISKSPACE)]);
        if (count != 0) {
            const double fromCount = static_cast<double>(count) / 1048576.0;
            FUZZ_CHECK(std::fabs(megabytes - fromCount) <= 0.006 + std::fabs(fromCount) * 1e-15, detail);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<Edit> edits = ReadEdits(std::string_view(reinterpret_cast<const char*>(data), size));

    CMemoryCalculator calculator;
    calculator.Open();
    FUZZ_CHECK(!calculator.Calculator().IsBusy(), "after the opening fill");
    FieldTexts texts = calculator.Texts();
    for (const Edit& edit : edits) {
        calculator.Edit(edit.id, edit.text);
        FUZZ_CHECK(!calculator.Calculator().IsBusy(), Quoted(edit.text));
        const FieldTexts& after = calculator.Texts();
        CheckEdit(edit, texts, after);
        texts = after;
    }

    // The fields are the whole state: the same edits give the same texts.
    CMemoryCalculator replay;
    replay.Open();
    for (const Edit& edit : edits) replay.Edit(edit.id, edit.text);
    FUZZ_CHECK(replay.Texts() == texts, Describe(texts));
    return 0;
}
