// The compiled dialog template IDD_CALCULATOR read back from the .res: its
// header, every control in template order, and the shared C++ table the Qt
// host and the command line lay out from.
#include <string>

#include <gtest/gtest.h>

#include "dialog/DialogControls.h"

#include "tests/common/TabOrder.h"
#include "tests/res/ResTestFiles.h"

namespace quorvel::restest {
namespace {

constexpr std::uint32_t kGroup = 0x50000007;    // BS_GROUPBOX
constexpr std::uint32_t kLabel = 0x50021201;    // WS_GROUP SS_CENTER SS_CENTERIMAGE SS_SUNKEN
constexpr std::uint32_t kField = 0x50810080;    // WS_BORDER WS_TABSTOP ES_LEFT ES_AUTOHSCROLL
constexpr std::uint32_t kNote = 0x50020000;     // WS_GROUP SS_LEFT
constexpr std::uint32_t kResult = 0x50020001;   // WS_GROUP SS_CENTER
constexpr std::uint32_t kContact = 0x50020002;  // WS_GROUP SS_RIGHT
constexpr std::uint32_t kExit = 0x50010001;     // WS_TABSTOP BS_DEFPUSHBUTTON

struct ExpectedControl {
    const char* name;
    std::int32_t id;
    const char* windowClass;
    std::uint32_t style;
    std::int16_t x, y, width, height;
    const char* text;  // null for the contact line, whose wording is ours
};

constexpr ExpectedControl kControls[] = {
    {"IDC_GRP_TIME", 1019, "BUTTON", kGroup, 7, 7, 237, 43, "Time/Duration"},
    {"IDC_LBL_FRAMES", 1000, "STATIC", kLabel, 10, 16, 64, 12, "Number of frames:"},
    {"IDC_FRAMES", 1002, "EDIT", kField, 77, 16, 48, 12, ""},
    {"IDC_LBL_FPS", 1001, "STATIC", kLabel, 127, 16, 64, 12, "Frames / sec:"},
    {"IDC_FPS", 1003, "EDIT", kField, 194, 16, 48, 12, ""},
    {"IDC_LBL_MINUTES", 1004, "STATIC", kLabel, 10, 32, 64, 12, "Clip length (min):"},
    {"IDC_MINUTES", 1006, "EDIT", kField, 77, 32, 48, 12, ""},
    {"IDC_LBL_SECONDS", 1005, "STATIC", kLabel, 127, 32, 64, 12, "and (sec):"},
    {"IDC_SECONDS", 1007, "EDIT", kField, 194, 32, 48, 12, ""},
    {"IDC_GRP_AUDIO", 1020, "BUTTON", kGroup, 7, 51, 237, 27,
     "Audio-Bitrate (the Codecs mostly give kBYTE !)"},
    {"IDC_LBL_AUDIO_KBYTE", 1010, "STATIC", kLabel, 10, 61, 64, 12, "Audio (kBYTE):"},
    {"IDC_AUDIO_KBYTE", 1012, "EDIT", kField, 77, 61, 48, 12, ""},
    {"IDC_LBL_AUDIO_KBIT", 1011, "STATIC", kLabel, 127, 61, 64, 12, "Audio (kBIT):"},
    {"IDC_AUDIO_KBIT", 1013, "EDIT", kField, 194, 61, 48, 12, ""},
    {"IDC_GRP_VIDEO", 1021, "BUTTON", kGroup, 7, 80, 237, 27, "Video-Bitrate"},
    {"IDC_LBL_VIDEO_KBIT", 1014, "STATIC", kLabel, 10, 90, 64, 12, "Video (kBIT):"},
    {"IDC_VIDEO_KBIT", 1015, "EDIT", kField, 77, 90, 48, 12, ""},
    {"IDC_LBL_GAIN", 1016, "STATIC", kLabel, 127, 90, 64, 12, "Gain (%):"},
    {"IDC_GAIN", 1017, "EDIT", kField, 194, 90, 48, 12, ""},
    {"IDC_GRP_FILESIZE", 1022, "BUTTON", kGroup, 7, 109, 237, 27, "Filesize of converted clip"},
    {"IDC_LBL_DISKSPACE", 1008, "STATIC", kLabel, 10, 119, 64, 12, "Diskspace (MB):"},
    {"IDC_DISKSPACE", 1009, "EDIT", kField, 77, 119, 48, 12, ""},
    {"IDC_NOTE_INTRO", 1018, "STATIC", kNote, 7, 142, 237, 26,
     "Enter the known values and let this little tool do the rest.\n"
     "Please note, that the values might be inaccurate because of some Codecs\n"
     "not using exactly the defined bitrate."},
    {"IDC_NOTE_AUDIO", 1023, "STATIC", kNote, 7, 167, 237, 34,
     "Take care when setting the audio-bitrate. Mostly the Codecs state kB/sec,\n"
     "this is kByte, not kBit as with Video.\n"
     "Gain is the probable gain of variable bitrate codecs (like the Fast DivX), it lay around 30% for "
     "several tested conversions."},
    {"IDOK", 1, "BUTTON", kExit, 80, 220, 91, 14, "Exit"},
    {"IDC_NOTE_KILO", 1025, "STATIC", kNote, 7, 205, 237, 12,
     "Please note also: k (kilo) is ALWAYS 1024 here !!"},
    {"IDC_BYTES", 1024, "STATIC", kResult, 130, 120, 108, 11, ""},
    {"IDC_CONTACT", -1, "STATIC", kContact, 177, 226, 67, 8, nullptr},
};

constexpr std::size_t kControlCount = std::size(kControls);

class CompiledDialog : public ::testing::Test {
protected:
    void SetUp() override {
        const ResEntry* entry = FindResource(CompiledResources(), 5, 102);
        ASSERT_NE(entry, nullptr) << "no RT_DIALOG 102";
        dialog_ = ParseDialogEx(entry->data);
        ASSERT_EQ(dialog_.error, "");
    }
    DialogEx dialog_;
};

TEST_F(CompiledDialog, HeaderHasTheTemplateValues) {
    EXPECT_EQ(dialog_.version, 1);
    EXPECT_EQ(dialog_.signature, 0xFFFF);
    EXPECT_EQ(dialog_.helpId, 0u);
    EXPECT_EQ(dialog_.style,
              0x90C800C0u);  // DS_MODALFRAME DS_SETFONT WS_POPUP WS_VISIBLE WS_CAPTION WS_SYSMENU
    EXPECT_EQ(dialog_.exStyle, 0x00040000u);  // WS_EX_APPWINDOW
    EXPECT_EQ(dialog_.x, 0);
    EXPECT_EQ(dialog_.y, 0);
    EXPECT_EQ(dialog_.width, 251);
    EXPECT_EQ(dialog_.height, 241);
    EXPECT_EQ(dialog_.menu, NameOrOrdinal{});         // none
    EXPECT_EQ(dialog_.windowClass, NameOrOrdinal{});  // the platform's dialog class
    EXPECT_EQ(dialog_.caption, "Quorvel 0.99a for DivX by Dalvenor");
    EXPECT_EQ(dialog_.itemCount, kControlCount);
    EXPECT_EQ(dialog_.items.size(), kControlCount);
    EXPECT_EQ(dialog_.trailingBytes, 0u);
}

TEST_F(CompiledDialog, FontIsMsSansSerif8) {
    EXPECT_EQ(dialog_.typeface, "MS Sans Serif");
    EXPECT_EQ(dialog_.pointSize, 8);
    EXPECT_EQ(dialog_.weight, 0);
    EXPECT_EQ(dialog_.italic, 0);
    EXPECT_EQ(dialog_.charset, 1);  // DEFAULT_CHARSET
}

TEST_F(CompiledDialog, NoMinimizeMaximizeOrSizingFrame) {
    constexpr std::uint32_t kMinimizeBox = 0x00020000, kMaximizeBox = 0x00010000, kThickFrame = 0x00040000;
    constexpr std::uint32_t kAbsAlign = 0x01, kCenter = 0x0800, kCenterMouse = 0x1000;
    for (std::uint32_t bit : {kMinimizeBox, kMaximizeBox, kThickFrame, kAbsAlign, kCenter, kCenterMouse})
        EXPECT_EQ(dialog_.style & bit, 0u) << std::hex << bit;
}

TEST_F(CompiledDialog, EveryControlInTemplateOrder) {
    ASSERT_EQ(dialog_.items.size(), kControlCount);
    for (std::size_t i = 0; i < kControlCount; ++i) {
        const ExpectedControl& want = kControls[i];
        const DialogItem& got = dialog_.items[i];
        SCOPED_TRACE("#" + std::to_string(i + 1) + " " + want.name);
        EXPECT_EQ(got.id, want.id);
        EXPECT_EQ(got.windowClass.text, want.windowClass);
        EXPECT_FALSE(got.windowClass.ordinal.has_value());
        EXPECT_EQ(got.style, want.style) << std::hex << got.style;
        EXPECT_EQ(got.exStyle, 0u);
        EXPECT_EQ(got.helpId, 0u);
        EXPECT_EQ(got.x, want.x);
        EXPECT_EQ(got.y, want.y);
        EXPECT_EQ(got.width, want.width);
        EXPECT_EQ(got.height, want.height);
        EXPECT_FALSE(got.text.ordinal.has_value());
        if (want.text != nullptr) {
            EXPECT_EQ(got.text.text, want.text);
        }
        EXPECT_EQ(got.extraCount, 0);
    }
}

TEST_F(CompiledDialog, ContactLineIsOneShortLine) {
    const DialogItem& contact = dialog_.items.back();
    ASSERT_EQ(contact.id, -1);
    EXPECT_FALSE(contact.text.text.empty());
    EXPECT_EQ(contact.text.text.find('\n'), std::string::npos);
    EXPECT_EQ(contact.text.text.find('&'), std::string::npos);
    // 67 units hold about 16 average characters of the dialog font (an
    // average character is 4 units wide).
    EXPECT_LE(contact.text.text.size() * 4, 67u) << contact.text.text;
}

// The keyboard: the tab stops in order, Exit the only default button, no
// access keys, and no control with IDCANCEL.
TEST_F(CompiledDialog, TabStopsAreTheNineFieldsThenExit) {
    constexpr std::uint32_t kTabStop = 0x00010000, kGroupStyle = 0x00020000;
    std::vector<std::int32_t> stops;
    for (const DialogItem& item : dialog_.items) {
        SCOPED_TRACE("control " + std::to_string(item.id));
        if (item.style & kTabStop) stops.push_back(item.id);
        if (item.windowClass.text == "BUTTON" && (item.style & 0xF) == 7) {  // group box
            EXPECT_EQ(item.style & (kTabStop | kGroupStyle), 0u);
        }
        EXPECT_EQ(item.text.text.find('&'), std::string::npos);
        EXPECT_NE(item.id, 2);  // IDCANCEL
    }
    EXPECT_EQ(stops,
              std::vector<std::int32_t>(test_support::kTabOrder.begin(), test_support::kTabOrder.end()));
}

// The hosts that lay the dialog out themselves read dialog::kControls; it
// must be the same table as the template.
TEST(SharedDialogTable, MatchesTheTemplateTable) {
    ASSERT_EQ(dialog::kControlCount, kControlCount);
    for (std::size_t i = 0; i < kControlCount; ++i) {
        const ExpectedControl& want = kControls[i];
        const dialog::ControlSpec& got = dialog::kControls[i];
        SCOPED_TRACE("#" + std::to_string(i + 1) + " " + want.name);
        EXPECT_EQ(got.id, want.id);
        EXPECT_EQ(got.windowClass, want.windowClass);
        EXPECT_EQ(got.style, want.style);
        EXPECT_EQ(got.x, want.x);
        EXPECT_EQ(got.y, want.y);
        EXPECT_EQ(got.width, want.width);
        EXPECT_EQ(got.height, want.height);
        if (want.text != nullptr) {
            EXPECT_EQ(got.text, want.text);
        }
    }
}

TEST(SharedDialogTable, LabelTextForNamesEachFieldsLabel) {
    struct Row {
        int field;
        const char* label;
    };
    const Row rows[] = {
        {1002, "Number of frames:"}, {1003, "Frames / sec:"},  {1006, "Clip length (min):"},
        {1007, "and (sec):"},        {1012, "Audio (kBYTE):"}, {1013, "Audio (kBIT):"},
        {1015, "Video (kBIT):"},     {1017, "Gain (%):"},      {1009, "Diskspace (MB):"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.field);
        EXPECT_EQ(dialog::LabelTextFor(row.field), std::optional<std::string_view>(row.label));
    }
    EXPECT_EQ(dialog::LabelTextFor(1024), std::nullopt);  // IDC_BYTES follows a note, not a label
    EXPECT_EQ(dialog::LabelTextFor(1000), std::nullopt);  // a label has no label
    EXPECT_EQ(dialog::FindControl(4711), nullptr);
    ASSERT_NE(dialog::FindControl(1024), nullptr);
    EXPECT_EQ(dialog::FindControl(1024)->set, dialog::StyleSet::RESULT);
}

}  // namespace
}  // namespace quorvel::restest
