// Drives Quorvel.exe as a user would: starts it, finds its dialog, types
// into it with SendInput and reads the fields back with WM_GETTEXT. Runs
// under Wine (or on Windows), all tests in one process so that Wine starts
// once.
//
//   QuorvelDriver [GoogleTest flags] <Quorvel.exe> <its test build> <edit sequences>
//
// The test build is Quorvel.exe with the help recorder and the failing field
// read; "-" when only the suite Smoke runs. Smoke is for a slow Quorvel.exe
// (the 32-bit one under qemu): it waits longer for every step, and is left
// out of the ordinary run by --gtest_filter=-Smoke.*.
// Paths may be Unix paths; they are read as paths on drive Z:, Wine's root.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <windows.h>
#include <gtest/gtest.h>

#include "core/Fields.h"
#include "core/MemoryFieldSet.h"

#include "dialog/DialogTemplate.h"

#include "win/IconPlacement.h"

#include "tests/common/EditSequences.h"
#include "tests/common/FieldTexts.h"
#include "tests/common/TabOrder.h"
#include "tests/win/FailingFieldText.h"

namespace {

using quorvel::CMemoryCalculator;
using quorvel::kFields;
using quorvel::test_support::EditSequenceTable;
using quorvel::test_support::FieldDifferences;
using quorvel::test_support::FieldTexts;
using quorvel::test_support::ReadFieldTexts;

// Wine's first start of a program in a fresh prefix can take a while.
int g_startTimeoutMs = 90000;
int g_stepTimeoutMs = 10000;

// From the command line.
std::string g_exe;           // Quorvel.exe
std::string g_testBuildExe;  // its test build
EditSequenceTable g_table;

std::string WindowsPath(std::string path) {
    if (!path.empty() && path.front() == '/') path = "Z:" + path;
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = g_stepTimeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

std::string ClassName(HWND hWnd) {
    char name[64] = "";
    ::GetClassNameA(hWnd, name, sizeof name);
    return name;
}

std::string TextOf(HWND hWnd) {
    DWORD_PTR length = 0;
    if (!::SendMessageTimeoutA(hWnd, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length))
        return "<no answer>";
    std::string text(length + 1, '\0');
    DWORD_PTR copied = 0;
    ::SendMessageTimeoutA(hWnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                          SMTO_ABORTIFHUNG, 5000, &copied);
    text.resize(copied);
    return text;
}

// The top-level windows of a process that pass the filter.
std::vector<HWND> TopLevelWindows(DWORD processId, const std::function<bool(HWND)>& filter) {
    struct Search {
        DWORD processId;
        const std::function<bool(HWND)>* filter;
        std::vector<HWND> found;
    } search{processId, &filter, {}};
    ::EnumWindows(
        [](HWND hWnd, LPARAM lParam) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(lParam);
            DWORD owner = 0;
            ::GetWindowThreadProcessId(hWnd, &owner);
            if ((s.processId == 0 || owner == s.processId) && (*s.filter)(hWnd)) s.found.push_back(hWnd);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// --- Input ---------------------------------------------------------------

void SendKey(WORD vk, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = vk;
    input.ki.wScan = static_cast<WORD>(::MapVirtualKeyA(vk, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    if (vk == VK_DELETE) input.ki.dwFlags |= KEYEVENTF_EXTENDEDKEY;
    ::SendInput(1, &input, sizeof input);
}

// The key, with the modifiers held around it.
void Press(WORD vk, std::initializer_list<WORD> modifiers = {}) {
    for (WORD modifier : modifiers) SendKey(modifier, false);
    SendKey(vk, false);
    SendKey(vk, true);
    for (WORD modifier : modifiers) SendKey(modifier, true);
}

void TypeChar(char c) {
    INPUT inputs[2]{};
    for (int i = 0; i < 2; ++i) {
        inputs[i].type = INPUT_KEYBOARD;
        inputs[i].ki.wScan = static_cast<WORD>(static_cast<unsigned char>(c));
        inputs[i].ki.dwFlags = KEYEVENTF_UNICODE | (i == 1 ? KEYEVENTF_KEYUP : 0);
    }
    ::SendInput(2, inputs, sizeof inputs[0]);
}

void Click(POINT screenPoint) {
    const int width = ::GetSystemMetrics(SM_CXSCREEN);
    const int height = ::GetSystemMetrics(SM_CYSCREEN);
    INPUT inputs[3]{};
    for (INPUT& input : inputs) {
        input.type = INPUT_MOUSE;
        input.mi.dx = screenPoint.x * 65535 / (width - 1);
        input.mi.dy = screenPoint.y * 65535 / (height - 1);
    }
    inputs[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTDOWN | MOUSEEVENTF_ABSOLUTE;
    inputs[2].mi.dwFlags = MOUSEEVENTF_LEFTUP | MOUSEEVENTF_ABSOLUTE;
    ::SendInput(3, inputs, sizeof inputs[0]);
}

// --- The program under test ------------------------------------------------

class Quorvel {
public:
    explicit Quorvel(const std::string& exe) {
        std::string commandLine = Quoted(exe);
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        if (!::CreateProcessA(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                              &startup, &m_process)) {
            m_error = "cannot start " + exe;
            return;
        }
        const bool found = WaitUntil(
            [&] {
                const auto dialogs = TopLevelWindows(m_process.dwProcessId, [](HWND hWnd) {
                    return ClassName(hWnd) == "#32770" && ::IsWindowVisible(hWnd) &&
                           TextOf(hWnd) == DIALOG_CAPTION;
                });
                if (!dialogs.empty()) m_dialog = dialogs.front();
                return m_dialog != nullptr || !Running();
            },
            g_startTimeoutMs);
        if (!found || m_dialog == nullptr) {
            m_error = "no dialog appeared";
            return;
        }
        DWORD_PTR ignored = 0;
        ::SendMessageTimeoutA(m_dialog, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &ignored);
        BringToFront();
    }

    ~Quorvel() {
        if (m_process.hProcess == nullptr) return;
        if (Running()) ::TerminateProcess(m_process.hProcess, 1);
        ::WaitForSingleObject(m_process.hProcess, 5000);
        ::CloseHandle(m_process.hThread);
        ::CloseHandle(m_process.hProcess);
    }
    Quorvel(const Quorvel&) = delete;
    Quorvel& operator=(const Quorvel&) = delete;

    // Empty when the dialog is up, or why it is not.
    const std::string& Error() const { return m_error; }
    bool Ok() const { return m_error.empty(); }

    HWND Dialog() const { return m_dialog; }
    DWORD ProcessId() const { return m_process.dwProcessId; }
    HWND Control(int id) const { return ::GetDlgItem(m_dialog, id); }
    std::string Text(int id) const { return TextOf(Control(id)); }

    FieldTexts Texts() const {
        return ReadFieldTexts([this](int id) { return Text(id); });
    }

    HWND Focus() const {
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        return ::GetGUIThreadInfo(m_process.dwThreadId, &info) ? info.hwndFocus : nullptr;
    }
    int FocusId() const { return ::GetDlgCtrlID(Focus()); }

    bool Running() const { return ::WaitForSingleObject(m_process.hProcess, 0) == WAIT_TIMEOUT; }
    bool WaitForExit(int timeoutMs = g_stepTimeoutMs) const {
        return ::WaitForSingleObject(m_process.hProcess, static_cast<DWORD>(timeoutMs)) == WAIT_OBJECT_0;
    }

    // Keyboard input goes to the foreground window.
    void BringToFront(HWND hWnd = nullptr) const {
        if (hWnd == nullptr) hWnd = m_dialog;
        if (::GetForegroundWindow() == hWnd) return;
        ::SetForegroundWindow(hWnd);
        WaitUntil([&] { return ::GetForegroundWindow() == hWnd; }, 2000);
    }

    // The dialog manager's own way to a control: focus, and an edit field's
    // text all selected.
    bool FocusControl(int id) const {
        DWORD_PTR ignored = 0;
        ::SendMessageTimeoutA(m_dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Control(id)), TRUE,
                              SMTO_ABORTIFHUNG, 5000, &ignored);
        return WaitUntil([&] { return FocusId() == id; });
    }

    // Once Tab has moved the focus on, every key before it has been handled.
    bool TabBarrier() const {
        const HWND before = Focus();
        Press(VK_TAB);
        return WaitUntil([&] { return Focus() != before && Focus() != nullptr; });
    }

    // Types the text over the field's whole text, key by key; an empty text
    // is select-all and Delete. Calls afterKey with the field's text so far.
    bool TypeOver(int id, const std::string& text,
                  const std::function<void(const std::string&)>& afterKey = {}) const {
        if (!FocusControl(id)) return false;
        if (text.empty()) {
            Press(VK_DELETE);
            if (!WaitUntil([&] { return Text(id).empty(); })) return false;
            if (afterKey) afterKey(text);
        }
        for (std::size_t i = 0; i < text.size(); ++i) {
            TypeChar(text[i]);
            const std::string prefix = text.substr(0, i + 1);
            if (!WaitUntil([&] { return Text(id) == prefix; })) return false;
            if (afterKey) afterKey(prefix);
        }
        return TabBarrier();
    }

private:
    PROCESS_INFORMATION m_process{};
    HWND m_dialog = nullptr;
    std::string m_error;
};

std::string FieldKey(int id) {
    return std::string(kFields[*quorvel::FieldIndex(id)].key);
}

RECT WorkArea() {
    RECT area{};
    ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    return area;
}

// Centred in the work area: on each axis the margins before and after are
// equal, or the odd pixel goes after (right, below); none is negative. The
// pixels of the rule are dialog/'s tests'; this is what the platform shows.
void ExpectCentredInTheWorkArea(HWND dialog) {
    const RECT area = WorkArea();
    RECT window{};
    ::GetWindowRect(dialog, &window);
    SCOPED_TRACE("window " + std::to_string(window.left) + "," + std::to_string(window.top) + "-" +
                 std::to_string(window.right) + "," + std::to_string(window.bottom) + " in the work area " +
                 std::to_string(area.left) + "," + std::to_string(area.top) + "-" + std::to_string(area.right) +
                 "," + std::to_string(area.bottom));
    const LONG left = window.left - area.left, right = area.right - window.right;
    const LONG top = window.top - area.top, bottom = area.bottom - window.bottom;
    EXPECT_GE(left, 0);
    EXPECT_GE(top, 0);
    EXPECT_TRUE(right == left || right == left + 1) << "margins " << left << " and " << right;
    EXPECT_TRUE(bottom == top || bottom == top + 1) << "margins " << top << " and " << bottom;
}

// The message boxes the program shows over its dialog.
std::vector<HWND> MessageBoxes(const Quorvel& quorvel) {
    return TopLevelWindows(quorvel.ProcessId(), [&](HWND hWnd) {
        return hWnd != quorvel.Dialog() && ClassName(hWnd) == "#32770" && ::IsWindowVisible(hWnd);
    });
}

HWND WaitForMessageBox(const Quorvel& quorvel) {
    HWND box = nullptr;
    WaitUntil([&] {
        const auto boxes = MessageBoxes(quorvel);
        box = boxes.empty() ? nullptr : boxes.front();
        return box != nullptr;
    });
    return box;
}

struct MessageBoxContents {
    std::string title;
    std::vector<std::string> texts;  // of its controls
    bool hasIcon = false;
};

MessageBoxContents ContentsOf(HWND box) {
    MessageBoxContents contents;
    contents.title = TextOf(box);
    ::EnumChildWindows(
        box,
        [](HWND child, LPARAM lParam) -> BOOL {
            auto& found = *reinterpret_cast<MessageBoxContents*>(lParam);
            found.texts.push_back(TextOf(child));
            if (ClassName(child) == "Static" && (::GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
                found.hasIcon = true;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&contents));
    return contents;
}

// A box of ours: the message, the exclamation mark's icon, the application's
// name for its title.
void ExpectMessageBox(HWND box, const std::string& message) {
    const MessageBoxContents contents = ContentsOf(box);
    std::string all;
    for (const auto& text : contents.texts) all += Quoted(text) + " ";
    EXPECT_NE(std::find(contents.texts.begin(), contents.texts.end(), message), contents.texts.end())
        << "controls " << all;
    EXPECT_TRUE(contents.hasIcon) << "controls " << all;
    EXPECT_EQ(contents.title, "Quorvel");
}

// Enter on the box, which closes it.
bool Dismiss(const Quorvel& quorvel, HWND box) {
    quorvel.BringToFront(box);
    Press(VK_RETURN);
    return WaitUntil([&] { return !::IsWindow(box); });
}

// --- The arithmetic of the minimised icon ---------------------------------

// The dialog cannot be minimised from its caption and Wine paints no client
// area for a minimised window, so the icon's position is checked on its own.
TEST(IconPlacement, CentresRoundingUpAndTruncatingTowardZero) {
    const struct {
        std::int32_t client, icon, want;
    } cases[] = {{36, 32, 2}, {0, 32, -15}, {1, 32, -15}, {-1, 32, -16}, {32, 32, 0}, {35, 32, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.client) + " pixels for a " + std::to_string(c.icon) + "-pixel icon");
        EXPECT_EQ(CentredIconOrigin(c.client, c.icon), c.want);
    }
}

// --- Opening -----------------------------------------------------------------

// One start for the opening state; the typing comes last.
class Opening : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_quorvel = new Quorvel(g_exe); }
    static void TearDownTestSuite() {
        delete s_quorvel;
        s_quorvel = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(s_quorvel->Ok()) << s_quorvel->Error(); }

    static Quorvel* s_quorvel;
};
Quorvel* Opening::s_quorvel = nullptr;

TEST_F(Opening, EveryFieldIsFilled) {
    EXPECT_EQ(FieldDifferences(s_quorvel->Texts(), g_table.opening), "");
}

TEST_F(Opening, TheDialogIsCentredInTheWorkArea) {
    ExpectCentredInTheWorkArea(s_quorvel->Dialog());
}

TEST_F(Opening, TheFocusIsOnTheFrames) {
    EXPECT_EQ(s_quorvel->FocusId(), IDC_FRAMES);
}

// The frames text is selected at opening: typing replaces it, and every key
// recalculates.
TEST_F(Opening, TypingReplacesTheSelectedFrames) {
    CMemoryCalculator memory;
    memory.Open();
    const std::string typed = "90000";
    for (std::size_t i = 0; i < typed.size(); ++i) {
        const std::string want = typed.substr(0, i + 1);
        SCOPED_TRACE("after " + Quoted(want));
        TypeChar(typed[i]);
        memory.Edit(IDC_FRAMES, want);
        ASSERT_TRUE(WaitUntil([&] { return s_quorvel->Text(IDC_FRAMES) == want; }))
            << "frames shows " << Quoted(s_quorvel->Text(IDC_FRAMES));
        EXPECT_EQ(FieldDifferences(s_quorvel->Texts(), memory.Texts()), "");
    }
}

// --- The keyboard and the ways out ---------------------------------------------

TEST(TabOrder, TabAndShiftTabGoRoundTheTabStops) {
    using quorvel::test_support::kTabOrder;
    Quorvel quorvel(g_exe);
    ASSERT_TRUE(quorvel.Ok()) << quorvel.Error();
    const struct {
        const char* name;
        std::initializer_list<WORD> modifiers;
        int step;
    } directions[] = {{"Tab", {}, 1}, {"Shift+Tab", {VK_SHIFT}, -1}};
    for (const auto& direction : directions) {
        SCOPED_TRACE(direction.name);
        ASSERT_TRUE(quorvel.FocusControl(IDC_FRAMES));
        const int n = static_cast<int>(kTabOrder.size());
        for (int i = 1; i <= n; ++i) {  // one round and back to the start: the wrap
            const int want = kTabOrder[static_cast<std::size_t>(((i * direction.step) % n + n) % n)];
            const HWND before = quorvel.Focus();
            Press(VK_TAB, direction.modifiers);
            WaitUntil([&] { return quorvel.Focus() != before; });
            EXPECT_EQ(quorvel.FocusId(), want) << "step " << i;
        }
    }
}

TEST(Endings, EveryWayOfClosingEndsTheProcess) {
    struct Ending {
        std::string name;
        std::function<void(const Quorvel&)> act;
    };
    std::vector<Ending> endings;
    for (const auto& field : kFields) {
        if (!quorvel::IsEditField(field.id)) continue;
        const int id = field.id;
        endings.push_back({"Enter in " + std::string(field.key), [id](const Quorvel& q) {
                               q.FocusControl(id);
                               Press(VK_RETURN);
                           }});
    }
    endings.push_back({"Space on Exit", [](const Quorvel& q) {
                           q.FocusControl(IDOK);
                           Press(VK_SPACE);
                       }});
    endings.push_back({"a click on Exit", [](const Quorvel& q) {
                           RECT button{};
                           ::GetWindowRect(q.Control(IDOK), &button);
                           Click({(button.left + button.right) / 2, (button.top + button.bottom) / 2});
                       }});
    endings.push_back({"Escape", [](const Quorvel&) { Press(VK_ESCAPE); }});
    endings.push_back({"Alt+F4", [](const Quorvel&) { Press(VK_F4, {VK_MENU}); }});
    endings.push_back({"Close from the window menu",
                       [](const Quorvel& q) { ::PostMessageA(q.Dialog(), WM_SYSCOMMAND, SC_CLOSE, 0); }});

    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.name);
        Quorvel quorvel(g_exe);
        if (!quorvel.Ok()) {
            ADD_FAILURE() << quorvel.Error();
            continue;
        }
        ending.act(quorvel);
        EXPECT_TRUE(quorvel.WaitForExit()) << "still running";
    }
}

// --- The shared edit table, typed --------------------------------------------------

TEST(EditSequences, TypedKeyByKeyGiveTheTextsOfTheSharedTable) {
    ASSERT_FALSE(g_table.rows.empty());
    for (const auto& row : g_table.rows) {
        if (!row.typeable) continue;
        SCOPED_TRACE(row.name);
        Quorvel quorvel(g_exe);
        if (!quorvel.Ok()) {
            ADD_FAILURE() << quorvel.Error();
            continue;
        }
        for (std::size_t step = 0; step < row.edits.size(); ++step) {
            const auto& edit = row.edits[step];
            if (!quorvel.TypeOver(edit.id, edit.text)) {
                ADD_FAILURE() << "the typing of set " << step + 1 << " did not arrive";
                break;
            }
            if (!edit.expected) continue;
            EXPECT_EQ(FieldDifferences(quorvel.Texts(), *edit.expected), "") << "after set " << step + 1;
        }
    }
}

// --- F1 ---------------------------------------------------------------------------------

// The help viewer's main window, of any process.
std::vector<HWND> HelpViewerWindows() {
    return TopLevelWindows(0, [](HWND hWnd) { return ClassName(hWnd) == "MS_WINHELP"; });
}

void CloseHelpViewers() {
    for (HWND hWnd : HelpViewerWindows()) {
        DWORD processId = 0;
        ::GetWindowThreadProcessId(hWnd, &processId);
        if (HANDLE process = ::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, processId)) {
            ::TerminateProcess(process, 0);
            ::WaitForSingleObject(process, 5000);
            ::CloseHandle(process);
        }
    }
}

TEST(Help, F1OpensTheHelpViewer) {
    CloseHelpViewers();
    Quorvel quorvel(g_exe);
    ASSERT_TRUE(quorvel.Ok()) << quorvel.Error();
    Press(VK_F1);
    EXPECT_TRUE(WaitUntil([] { return !HelpViewerWindows().empty(); }, 30000))
        << "no MS_WINHELP window appeared";
    CloseHelpViewers();
}

std::string ReadFile(const std::string& path) {
    std::string content;
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        char buffer[512];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) content.append(buffer, n);
        std::fclose(file);
    }
    return content;
}

std::string HelpCallLine(HWND hWnd, const std::string& helpFile) {
    char line[512];
    std::snprintf(line, sizeof line, "%lx|%s|%u|%lx\n",
                  static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(hWnd) & 0xFFFFFFFFu),
                  helpFile.c_str(), static_cast<unsigned>(HELP_CONTEXT), 0x20066ul);
    return line;
}

// The test build records every help call in the file QUORVEL_HELP_LOG names,
// and fails it while QUORVEL_HELP_FAIL is set.
class RecordedHelp : public ::testing::Test {
protected:
    void SetUp() override {
        char tempDir[MAX_PATH] = "";
        ::GetTempPathA(MAX_PATH, tempDir);
        m_log = std::string(tempDir) + "quorvel-help-calls.txt";
        m_helpFile = g_testBuildExe.substr(0, g_testBuildExe.rfind('.')) + ".HLP";
        ::DeleteFileA(m_log.c_str());
        ::SetEnvironmentVariableA("QUORVEL_HELP_LOG", m_log.c_str());
        ::SetEnvironmentVariableA("QUORVEL_HELP_FAIL", nullptr);
    }
    void TearDown() override {
        ::SetEnvironmentVariableA("QUORVEL_HELP_LOG", nullptr);
        ::DeleteFileA(m_log.c_str());
    }

    std::string m_log;
    std::string m_helpFile;
};

TEST_F(RecordedHelp, F1AsksForContext0x20066OfTheFileNamedLikeTheProgram) {
    Quorvel quorvel(g_testBuildExe);
    ASSERT_TRUE(quorvel.Ok()) << quorvel.Error();
    const struct {
        const char* name;
        WORD vk;
    } modifiers[] = {{"Shift", VK_SHIFT}, {"Ctrl", VK_CONTROL}, {"Alt", VK_MENU}};
    // Keys reach the dialog before the first modifier goes down, so that
    // the modifier and F1 arrive at the same window.
    ASSERT_TRUE(quorvel.TabBarrier()) << "the keys did not arrive";
    for (const auto& modifier : modifiers) {
        SCOPED_TRACE(std::string(modifier.name) + "+F1 asks for no help");
        Press(VK_F1, {modifier.vk});
        EXPECT_TRUE(quorvel.TabBarrier()) << "the keys did not arrive";
        EXPECT_EQ(ReadFile(m_log), "");
        ::DeleteFileA(m_log.c_str());  // each modifier on its own
    }
    std::string want;
    for (const int id : {IDC_GAIN, IDOK}) {
        SCOPED_TRACE("F1 with the focus on control " + std::to_string(id));
        quorvel.FocusControl(id);
        Press(VK_F1);
        want += HelpCallLine(quorvel.Dialog(), m_helpFile);
        WaitUntil([&] { return ReadFile(m_log) == want; });
        EXPECT_EQ(ReadFile(m_log), want);
    }
}

TEST_F(RecordedHelp, AFailingHelpCallShowsTheMessageAndTheDialogGoesOn) {
    ::SetEnvironmentVariableA("QUORVEL_HELP_FAIL", "1");
    Quorvel quorvel(g_testBuildExe);
    ::SetEnvironmentVariableA("QUORVEL_HELP_FAIL", nullptr);
    ASSERT_TRUE(quorvel.Ok()) << quorvel.Error();
    Press(VK_F1);
    const HWND box = WaitForMessageBox(quorvel);
    ASSERT_NE(box, nullptr) << "no message box appeared";
    ExpectMessageBox(box, DIALOG_HELP_FAILED_TEXT);
    EXPECT_EQ(ReadFile(m_log), HelpCallLine(quorvel.Dialog(), m_helpFile))
        << "the failing call was not the help call";

    EXPECT_TRUE(Dismiss(quorvel, box)) << "the box stays";
    EXPECT_TRUE(quorvel.Running() && ::IsWindowVisible(quorvel.Dialog())) << "the dialog is gone";
}

// --- A handler that fails --------------------------------------------------------------

// In the test build the read of a field fails when its text is
// kFailingFieldText, so typing that text makes the recalculation fail
// before it writes anything.
TEST(HandlerFailure, IsReportedOnceAndTheDialogGoesOn) {
    Quorvel quorvel(g_testBuildExe);
    ASSERT_TRUE(quorvel.Ok()) << quorvel.Error();
    CMemoryCalculator memory;
    memory.Open();
    const std::string failing = kFailingFieldText;
    ASSERT_TRUE(quorvel.FocusControl(IDC_GAIN));
    for (std::size_t i = 0; i + 1 < failing.size(); ++i) {
        const std::string prefix = failing.substr(0, i + 1);
        TypeChar(failing[i]);
        memory.Edit(IDC_GAIN, prefix);
        ASSERT_TRUE(WaitUntil([&] { return quorvel.Text(IDC_GAIN) == prefix; }));
    }
    TypeChar(failing.back());
    const HWND box = WaitForMessageBox(quorvel);
    ASSERT_NE(box, nullptr) << "no message box appeared";
    ExpectMessageBox(box, DIALOG_HANDLER_FAILED_TEXT);
    EXPECT_EQ(MessageBoxes(quorvel).size(), 1u);
    FieldTexts unchanged = memory.Texts();
    unchanged[*quorvel::FieldIndex(IDC_GAIN)] = failing;
    EXPECT_EQ(FieldDifferences(quorvel.Texts(), unchanged), "") << "the failed recalculation wrote";

    ASSERT_TRUE(Dismiss(quorvel, box)) << "the box stays";
    EXPECT_TRUE(quorvel.Running() && ::IsWindowVisible(quorvel.Dialog())) << "the dialog is gone";
    EXPECT_FALSE(WaitUntil([&] { return !MessageBoxes(quorvel).empty(); }, 1000))
        << "a second message appeared";

    // The busy guard was cleared: the next edit recalculates as usual.
    const FieldTexts before = memory.Texts();
    memory.Edit(IDC_GAIN, "3");
    memory.Edit(IDC_GAIN, "30");
    ASSERT_NE(memory.Texts(), before) << "the edit must change a figure to show a recalculation";
    ASSERT_TRUE(quorvel.TypeOver(IDC_GAIN, "30")) << "the typing did not arrive";
    EXPECT_EQ(FieldDifferences(quorvel.Texts(), memory.Texts()), "");
    EXPECT_TRUE(MessageBoxes(quorvel).empty());
}

// --- The shipped 32-bit program, slowly ------------------------------------------------

// Opens filled and centred, two typed edits recalculate, Escape ends it.
class Smoke : public ::testing::Test {
protected:
    void SetUp() override {
        g_startTimeoutMs = 600000;
        g_stepTimeoutMs = 120000;
    }
    void TearDown() override {
        g_startTimeoutMs = 90000;
        g_stepTimeoutMs = 10000;
    }
};

TEST_F(Smoke, OpensRecalculatesAndEnds) {
    // The first two typeable one-edit rows of different fields; the second
    // edit comes on top of the first, so its want is the memory's.
    std::vector<const quorvel::test_support::EditSequence*> rows;
    for (const auto& row : g_table.rows)
        if (row.typeable && row.edits.size() == 1 &&
            (rows.empty() || rows[0]->edits[0].id != row.edits[0].id))
            rows.push_back(&row);
    if (rows.size() > 2) rows.resize(2);
    ASSERT_EQ(rows.size(), 2u);

    Quorvel quorvel(g_exe);
    ASSERT_TRUE(quorvel.Ok()) << quorvel.Error();
    EXPECT_EQ(FieldDifferences(quorvel.Texts(), g_table.opening), "");
    ExpectCentredInTheWorkArea(quorvel.Dialog());

    CMemoryCalculator memory;
    memory.Open();
    for (const auto* row : rows) {
        const auto& edit = row->edits[0];
        SCOPED_TRACE("typing " + Quoted(edit.text) + " into " + FieldKey(edit.id));
        memory.Edit(edit.id, edit.text);
        ASSERT_TRUE(quorvel.TypeOver(edit.id, edit.text)) << "the typing did not arrive";
        EXPECT_EQ(FieldDifferences(quorvel.Texts(), memory.Texts()), "");
    }
    Press(VK_ESCAPE);
    EXPECT_TRUE(quorvel.WaitForExit(g_startTimeoutMs)) << "still running";
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (argc != 4) {
        std::fprintf(stderr,
                     "usage: QuorvelDriver [GoogleTest flags] QUORVEL_EXE TEST_BUILD_EXE EDIT_SEQUENCES\n");
        return 2;
    }
    g_exe = WindowsPath(argv[1]);
    g_testBuildExe = WindowsPath(argv[2]);
    try {
        g_table = quorvel::test_support::LoadEditSequences(WindowsPath(argv[3]));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "QuorvelDriver: %s\n", error.what());
        return 2;
    }
    return RUN_ALL_TESTS();
}
