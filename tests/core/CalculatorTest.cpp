/*
 * Tests the calculator's recalculation through a field set that delivers each edit field's change
 * event synchronously, inside the write that caused it. Nesting depth and the busy flag at event
 * time show which writes came from a recalculation and that their own events were dropped. Further
 * tests cover the opening figures, the fallback for unknown kinds, the busy guard after an
 * exception, the shared edit-sequence table and the in-memory field set's events.
 */
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/Calculator.h"
#include "core/FieldIds.h"
#include "core/Fields.h"
#include "core/MemoryFieldSet.h"

#include "dialog/DialogIds.h"

#include "tests/common/EditSequences.h"
#include "tests/common/FieldTexts.h"

using namespace quorvel;

namespace {

// A field set that logs every write with its nesting depth and whether the
// calculator was busy when the write's change event arrived.
class CRecordingFieldSet : public CFieldWindow {
public:
    // depth is 1 for a write from outside and 2 for one made by the recalculation its event
    // started. busyAtEvent stays false for labels, which raise no event.
    struct Write {
        int id;
        std::string text;
        int depth;
        bool busyAtEvent;
    };

    std::string ReadFieldText(int id) override { return m_fields.ReadFieldText(id); }

    void WriteFieldText(int id, std::string_view text) override {
        ++m_depth;
        m_writes.push_back({id, std::string(text), m_depth, false});
        // This is kept as an index rather than a reference because the nested writes of
        // OnFieldChange push to m_writes and may move its elements.
        const std::size_t entry = m_writes.size() - 1;
        m_fields.WriteFieldText(id, text);
        // The event comes after the text is stored, so the recalculation reads the new text.
        if (IsEditField(id)) {
            m_writes[entry].busyAtEvent = m_calculator.IsBusy();
            m_calculator.OnFieldChange(id);
        }
        --m_depth;
        // Runs only once the outermost write and the recalculation it started are done, so the
        // callback sees settled texts.
        if (m_depth == 0 && m_afterTopLevelWrite) m_afterTopLevelWrite();
    }

    CCalculator& Calculator() { return m_calculator; }
    std::vector<Write>& Writes() { return m_writes; }
    void AfterEachTopLevelWrite(std::function<void()> callback) {
        m_afterTopLevelWrite = std::move(callback);
    }

private:
    CMemoryFieldSet m_fields;  // no listener: this class delivers the events
    // Initialized after m_fields, which is declared first. It is given this set, so its writes
    // come back through WriteFieldText and are logged.
    CCalculator m_calculator{*this};
    std::vector<Write> m_writes;
    std::function<void()> m_afterTopLevelWrite;
    int m_depth = 0;
};

std::vector<int> WrittenIds(const std::vector<CRecordingFieldSet::Write>& writes) {
    std::vector<int> ids;
    for (const auto& write : writes) ids.push_back(write.id);
    return ids;
}

TEST(FillOpeningFigures, EachWriteRecalculatesBeforeTheNext) {
    CRecordingFieldSet fields;
    struct State {
        std::string minutes, seconds, audioKByte, disk, bytes;
    };
    std::vector<State> states;
    fields.AfterEachTopLevelWrite([&] {
        states.push_back({fields.ReadFieldText(IDC_MINUTES), fields.ReadFieldText(IDC_SECONDS),
                          fields.ReadFieldText(IDC_AUDIO_KBYTE), fields.ReadFieldText(IDC_DISKSPACE),
                          fields.ReadFieldText(IDC_BYTES)});
    });
    fields.Calculator().FillOpeningFigures();

    // 150000 frames at 25 fps is 6000 s, or 100 minutes. 120 kbit is 120 * 1024 / 8 = 15360 bytes
    // a second, and over 6000 s that gives 92160000 bytes, 87.89 MB. Adding 910 kbit video gives
    // 1030 * 128 * 6000 = 791040000 bytes, 754.39 MB. A gain of 0 changes nothing.
    const struct {
        int id;
        const char* text;
        State after;
    } steps[] = {
        {IDC_FPS, "25", {"0", "0", "", "0.00", "0 Bytes"}},
        {IDC_FRAMES, "150000", {"100", "0", "", "0.00", "0 Bytes"}},
        {IDC_AUDIO_KBIT, "120", {"100", "0", "15", "87.89", "92160000 Bytes"}},
        {IDC_GAIN, "0", {"100", "0", "15", "87.89", "92160000 Bytes"}},
        {IDC_VIDEO_KBIT, "910", {"100", "0", "15", "754.39", "791040000 Bytes"}},
    };
    // Depth-1 writes are the opening figures themselves; deeper ones are the recalculations they
    // set off.
    std::vector<CRecordingFieldSet::Write> topLevel;
    for (const auto& write : fields.Writes())
        if (write.depth == 1) topLevel.push_back(write);
    ASSERT_EQ(topLevel.size(), std::size(steps));
    ASSERT_EQ(states.size(), std::size(steps));
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE("step " + std::to_string(i + 1));
        EXPECT_EQ(topLevel[i].id, steps[i].id);
        EXPECT_EQ(topLevel[i].text, steps[i].text);
        EXPECT_FALSE(topLevel[i].busyAtEvent);
        EXPECT_EQ(states[i].minutes, steps[i].after.minutes);
        EXPECT_EQ(states[i].seconds, steps[i].after.seconds);
        EXPECT_EQ(states[i].audioKByte, steps[i].after.audioKByte);
        EXPECT_EQ(states[i].disk, steps[i].after.disk);
        EXPECT_EQ(states[i].bytes, steps[i].after.bytes);
    }
    EXPECT_FALSE(fields.Calculator().IsBusy());
}

// Which fields a change event writes, in order, and that each of those
// writes' own events are dropped by the busy guard.
TEST(Recalculate, WritesTheDependentFieldsInOrderAndDropsTheirEvents) {
    const struct {
        const char* name;
        int changedField;  // delivered through the change dispatch
        std::vector<int> writes;
    } rows[] = {
        {"frames", IDC_FRAMES, {IDC_MINUTES, IDC_SECONDS, IDC_DISKSPACE, IDC_BYTES}},
        {"frame rate", IDC_FPS, {IDC_MINUTES, IDC_SECONDS, IDC_DISKSPACE, IDC_BYTES}},
        {"minutes", IDC_MINUTES, {IDC_FRAMES, IDC_DISKSPACE, IDC_BYTES}},
        {"seconds", IDC_SECONDS, {IDC_FRAMES, IDC_DISKSPACE, IDC_BYTES}},
        {"audio kByte", IDC_AUDIO_KBYTE, {IDC_AUDIO_KBIT, IDC_DISKSPACE, IDC_BYTES}},
        {"audio kbit", IDC_AUDIO_KBIT, {IDC_AUDIO_KBYTE, IDC_DISKSPACE, IDC_BYTES}},
        {"video", IDC_VIDEO_KBIT, {IDC_DISKSPACE, IDC_BYTES}},
        {"gain", IDC_GAIN, {IDC_DISKSPACE, IDC_BYTES}},
        {"disk space", IDC_DISKSPACE, {IDC_VIDEO_KBIT, IDC_BYTES}},
        {"byte count label", IDC_BYTES, {}},
        {"a control that is no field, the intro note", IDC_NOTE_INTRO, {}},
    };
    // Each row starts from fresh opening figures and a cleared log, so only the writes of this one
    // event are compared.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CRecordingFieldSet fields;
        fields.Calculator().FillOpeningFigures();
        fields.Writes().clear();
        fields.Calculator().OnFieldChange(row.changedField);
        EXPECT_EQ(WrittenIds(fields.Writes()), row.writes);
        for (const auto& write : fields.Writes())
            EXPECT_TRUE(!IsEditField(write.id) || write.busyAtEvent) << write.id;
        EXPECT_FALSE(fields.Calculator().IsBusy());
    }
}

TEST(Recalculate, KindsWithoutABranchRunOnlyTheTail) {
    // The recalculation has no branch for these values, -1 included, yet each must still rewrite
    // disk space and byte count.
    for (const int kind : {0, 2, 6, 8, 9, -1}) {
        SCOPED_TRACE("kind " + std::to_string(kind));
        CRecordingFieldSet fields;
        fields.Calculator().FillOpeningFigures();
        fields.WriteFieldText(IDC_VIDEO_KBIT, "840");  // the tail: 703.125 MB
        fields.Writes().clear();
        fields.Calculator().Recalculate(static_cast<RecalcKind>(kind));
        EXPECT_EQ(WrittenIds(fields.Writes()), (std::vector<int>{IDC_DISKSPACE, IDC_BYTES}));
        // 840 + 120 kbit is 122880 bytes a second; over 6000 s that makes 737280000 bytes, 703.125
        // MB, shown with two decimals as 703.13.
        EXPECT_EQ(fields.ReadFieldText(IDC_DISKSPACE), "703.13");
    }
}

#if GTEST_HAS_EXCEPTIONS
// The calculator's busy flag stays set for the whole call, so a change that
// arrives from inside it is not recalculated, deferred or queued. (Where
// there are no exceptions, as on WebAssembly, a failure traps instead.)
TEST(Recalculate, IsDroppedWhileBusyAndTheGuardClearsAfterAnException) {
    // Every read gives "1" and every write throws, so the exception leaves Recalculate midway
    // while the busy flag is set.
    class CThrowingWindow : public CFieldWindow {
    public:
        std::string ReadFieldText(int) override { return "1"; }
        void WriteFieldText(int, std::string_view) override { throw std::bad_alloc(); }
    } window;
    CCalculator calculator(window);
    EXPECT_THROW(calculator.Recalculate(RECALC_VIDEO), std::bad_alloc);
    EXPECT_FALSE(calculator.IsBusy());
}
#endif

TEST(EditSequences, GiveTheTextsOfTheSharedTable) {
    const auto table = quorvel::test_support::LoadEditSequences();
    ASSERT_FALSE(table.rows.empty());

    CMemoryCalculator opening;
    opening.Open();
    // The table's opening texts must match what Open writes, since every row's checkpoints build
    // on them.
    EXPECT_EQ(test_support::FieldDifferences(opening.Texts(), table.opening), "");

    for (const auto& row : table.rows) {
        SCOPED_TRACE(row.name);
        CMemoryCalculator calculator;
        calculator.Open();
        for (std::size_t step = 0; step < row.edits.size(); ++step) {
            const auto& edit = row.edits[step];
            calculator.Edit(edit.id, edit.text);
            EXPECT_FALSE(calculator.Calculator().IsBusy());
            // Only checkpoints carry expected texts; other edits only have to leave the calculator
            // idle.
            if (!edit.expected) continue;
            EXPECT_EQ(test_support::FieldDifferences(calculator.Texts(), *edit.expected), "")
                << "after set " << step + 1;
        }
    }
}

TEST(MemoryFieldSet, DeliversEveryWriteToAnEditFieldEvenAnEqualText) {
    CMemoryFieldSet fields;
    std::vector<int> events;
    fields.SetChangeListener([&](int id) { events.push_back(id); });
    // Writing the same text twice still raises two events, because the set does not compare with
    // the old text.
    fields.WriteFieldText(IDC_GAIN, "0");
    fields.WriteFieldText(IDC_GAIN, "0");
    fields.WriteFieldText(IDC_BYTES, "0 Bytes");  // a label raises no event
    fields.WriteFieldText(4711, "x");             // no such field
    EXPECT_EQ(events, (std::vector<int>{IDC_GAIN, IDC_GAIN}));
    EXPECT_EQ(fields.ReadFieldText(IDC_BYTES), "0 Bytes");
    EXPECT_EQ(fields.ReadFieldText(4711), "");

    fields.WriteFieldText(IDC_FRAMES, std::string_view("12\0"
                                                       "34",
                                                       5));
    EXPECT_EQ(fields.ReadFieldText(IDC_FRAMES), "12");  // a text ends at its first NUL
}

}  // namespace
