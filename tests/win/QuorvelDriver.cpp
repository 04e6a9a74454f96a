// Drives Quorvel.exe as a user would: starts it, finds its dialog, types
// into it with SendInput and reads the fields back with WM_GETTEXT. Runs
// under Wine (or on Windows) and prints one line per check and a closing
// "N passed, N failed" line.
//
//   QuorvelDriver <Quorvel.exe> <Quorvel.exe with the help recorder> <edit sequences> [GROUP...]
//
// Groups: opening, tabs, endings, sequences, help; all of them by default.
// The group smoke, for a slow Quorvel.exe (the 32-bit one under qemu), is
// only run when named; it waits longer for every step.
// Paths may be Unix paths; they are read as paths on drive Z:, Wine's root.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "dialog/DialogTemplate.h"
#include "win/IconPlacement.h"
#include "tests/common/EditSequences.h"
#include "core/Fields.h"
#include "core/MemoryFieldSet.h"

namespace {

using quorvel::kFields;
using quorvel::testing::FieldTexts;

// Wine's first start of a program in a fresh prefix can take a while.
int kStartTimeoutMs = 90000;
int kStepTimeoutMs = 10000;

int g_passed = 0;
int g_failed = 0;

void Check(bool ok, const std::string& name, const std::string& detail = {}) {
    (ok ? g_passed : g_failed)++;
    std::printf("%s: %s%s%s\n", ok ? "PASS" : "FAIL", name.c_str(), ok || detail.empty() ? "" : ": ",
                ok ? "" : detail.c_str());
    std::fflush(stdout);
}

std::string WindowsPath(std::string path) {
    if (!path.empty() && path.front() == '/') path = "Z:" + path;
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = kStepTimeoutMs) {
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
        if (!::CreateProcessA(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                              nullptr, &startup, &m_process)) {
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
            kStartTimeoutMs);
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
        FieldTexts texts;
        for (std::size_t i = 0; i < kFields.size(); ++i) texts[i] = Text(kFields[i].id);
        return texts;
    }

    HWND Focus() const {
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        return ::GetGUIThreadInfo(m_process.dwThreadId, &info) ? info.hwndFocus : nullptr;
    }
    int FocusId() const { return ::GetDlgCtrlID(Focus()); }

    bool Running() const { return ::WaitForSingleObject(m_process.hProcess, 0) == WAIT_TIMEOUT; }
    bool WaitForExit(int timeoutMs = kStepTimeoutMs) const {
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

std::string FieldKey(std::size_t index) { return std::string(kFields[index].key); }

// "" when equal, else the fields that differ.
std::string Differences(const FieldTexts& actual, const FieldTexts& expected) {
    std::string differences;
    for (std::size_t i = 0; i < kFields.size(); ++i) {
        if (actual[i] == expected[i]) continue;
        differences += (differences.empty() ? "" : ", ") + FieldKey(i) + " " + Quoted(actual[i]) +
                       " (want " + Quoted(expected[i]) + ")";
    }
    return differences;
}

void CheckTexts(const Quorvel& quorvel, const FieldTexts& expected, const std::string& name) {
    const std::string differences = Differences(quorvel.Texts(), expected);
    Check(differences.empty(), name, differences);
}

FieldTexts TextsOf(quorvel::CMemoryCalculator& calculator) {
    FieldTexts texts;
    for (std::size_t i = 0; i < kFields.size(); ++i) texts[i] = calculator.Text(kFields[i].id);
    return texts;
}

bool Started(const Quorvel& quorvel, const std::string& name) {
    if (!quorvel.Ok()) Check(false, name, quorvel.Error());
    return quorvel.Ok();
}

// --- The checks --------------------------------------------------------------

void CheckOpening(const std::string& exe, const quorvel::testing::EditSequenceTable& table) {
    Quorvel quorvel(exe);
    if (!Started(quorvel, "opens")) return;
    CheckTexts(quorvel, table.opening, "opens with every field filled");

    RECT area{};
    ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    RECT window{};
    ::GetWindowRect(quorvel.Dialog(), &window);
    const LONG width = window.right - window.left;
    const LONG height = window.bottom - window.top;
    const LONG x = area.left + (area.right - area.left - width) / 2;
    const LONG y = area.top + (area.bottom - area.top - height) / 2;
    char detail[160];
    std::snprintf(detail, sizeof detail, "at %ld,%ld size %ldx%ld, want %ld,%ld in work area %ld,%ld-%ld,%ld",
                  window.left, window.top, width, height, x, y, area.left, area.top, area.right,
                  area.bottom);
    Check(window.left == x && window.top == y && x >= area.left && y >= area.top,
          "opens centred in the work area", detail);

    Check(quorvel.FocusId() == IDC_FRAMES, "opens with the focus on IDC_FRAMES",
          "focus on control " + std::to_string(quorvel.FocusId()));

    // The frames text is selected at opening: typing replaces it.
    quorvel::CMemoryCalculator memory;
    memory.Open();
    const std::string typed = "90000";
    for (std::size_t i = 0; i < typed.size(); ++i) {
        const std::string want = typed.substr(0, i + 1);
        TypeChar(typed[i]);
        memory.Edit(IDC_FRAMES, want);
        const std::string name = "typing 90000 over the selected frames: after " + Quoted(want);
        if (!WaitUntil([&] { return quorvel.Text(IDC_FRAMES) == want; })) {
            Check(false, name, "frames shows " + Quoted(quorvel.Text(IDC_FRAMES)));
            return;
        }
        CheckTexts(quorvel, TextsOf(memory), name);
    }
}

void CheckTabOrder(const std::string& exe) {
    Quorvel quorvel(exe);
    if (!Started(quorvel, "tab order: opens")) return;
    const std::vector<int> order = {IDC_FRAMES,     IDC_FPS,      IDC_MINUTES,     IDC_SECONDS,
                                    IDC_AUDIO_KBYTE, IDC_AUDIO_KBIT, IDC_VIDEO_KBIT, IDC_GAIN,
                                    IDC_DISKSPACE,   IDOK};
    struct Direction {
        const char* name;
        std::initializer_list<WORD> modifiers;
        int step;
    };
    for (const Direction& direction : {Direction{"Tab", {}, 1}, Direction{"Shift+Tab", {VK_SHIFT}, -1}}) {
        if (!quorvel.FocusControl(IDC_FRAMES)) {
            Check(false, std::string(direction.name) + " order", "cannot focus IDC_FRAMES");
            continue;
        }
        std::string seen;
        bool ok = true;
        const int n = static_cast<int>(order.size());
        for (int i = 1; i <= n; ++i) {  // one round and back to the start: the wrap
            const int want = order[static_cast<std::size_t>(((i * direction.step) % n + n) % n)];
            const HWND before = quorvel.Focus();
            Press(VK_TAB, direction.modifiers);
            WaitUntil([&] { return quorvel.Focus() != before; });
            const int got = quorvel.FocusId();
            seen += (seen.empty() ? "" : " ") + std::to_string(got);
            if (got != want) {
                ok = false;
                seen += "(want " + std::to_string(want) + ")";
            }
        }
        Check(ok, std::string(direction.name) + " from IDC_FRAMES goes round the tab order", seen);
    }
}

void CheckEndings(const std::string& exe) {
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
    endings.push_back({"Close from the window menu", [](const Quorvel& q) {
                           ::PostMessageA(q.Dialog(), WM_SYSCOMMAND, SC_CLOSE, 0);
                       }});

    for (const Ending& ending : endings) {
        Quorvel quorvel(exe);
        const std::string name = ending.name + " ends the process";
        if (!Started(quorvel, name)) continue;
        ending.act(quorvel);
        Check(quorvel.WaitForExit(), name, "still running");
    }
}

void CheckEditSequences(const std::string& exe, const quorvel::testing::EditSequenceTable& table) {
    for (const auto& row : table.rows) {
        if (!row.typeable) continue;
        const std::string name = "typed edit sequence " + row.name;
        Quorvel quorvel(exe);
        if (!Started(quorvel, name)) continue;
        bool typed = true;
        for (const auto& edit : row.edits) typed = typed && quorvel.TypeOver(edit.id, edit.text);
        if (!typed) {
            Check(false, name, "the typing did not arrive");
            continue;
        }
        CheckTexts(quorvel, row.expected, name);
    }
}

// The minimised dialog's icon position: the dialog cannot be minimised from
// its caption and Wine paints no client area for a minimised window, so the
// arithmetic is checked on its own.
void CheckIconPlacement() {
    struct Case {
        std::int32_t client, icon, want;
    };
    for (const Case& c : {Case{36, 32, 2}, Case{0, 32, -15}, Case{1, 32, -15}, Case{-1, 32, -16},
                          Case{32, 32, 0}, Case{35, 32, 2}}) {
        const std::int32_t got = CentredIconOrigin(c.client, c.icon);
        Check(got == c.want,
              "minimised icon origin in " + std::to_string(c.client) + " pixels for a " +
                  std::to_string(c.icon) + "-pixel icon is " + std::to_string(c.want),
              "got " + std::to_string(got));
    }
}

// Opens filled and centred, two typed edits recalculate, Escape ends it.
void CheckSmoke(const std::string& exe, const quorvel::testing::EditSequenceTable& table) {
    std::vector<const quorvel::testing::EditSequence*> rows;
    for (const auto& row : table.rows)
        if (row.typeable && row.edits.size() == 1 && (rows.empty() || rows[0]->edits[0].id != row.edits[0].id))
            rows.push_back(&row);
    if (rows.size() > 2) rows.resize(2);

    Quorvel quorvel(exe);
    if (!Started(quorvel, "smoke: opens")) return;
    CheckTexts(quorvel, table.opening, "smoke: opens with every field filled");
    RECT area{};
    ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    RECT window{};
    ::GetWindowRect(quorvel.Dialog(), &window);
    const LONG x = area.left + (area.right - area.left - (window.right - window.left)) / 2;
    const LONG y = area.top + (area.bottom - area.top - (window.bottom - window.top)) / 2;
    Check(window.left == x && window.top == y, "smoke: opens centred in the work area",
          "at " + std::to_string(window.left) + "," + std::to_string(window.top) + ", want " +
              std::to_string(x) + "," + std::to_string(y));
    // The second row's edit comes on top of the first's: its want is the
    // first row's state with the second edit made in memory.
    quorvel::CMemoryCalculator memory;
    memory.Open();
    for (const auto* row : rows) {
        const auto& edit = row->edits[0];
        memory.Edit(edit.id, edit.text);
        const bool typed = quorvel.TypeOver(edit.id, edit.text);
        const std::string name = "smoke: typing " + Quoted(edit.text) + " into " +
                                 FieldKey(*quorvel::FieldIndex(edit.id)) + " recalculates";
        if (!typed) {
            Check(false, name, "the typing did not arrive");
            return;
        }
        CheckTexts(quorvel, TextsOf(memory), name);
    }
    Press(VK_ESCAPE);
    Check(quorvel.WaitForExit(kStartTimeoutMs), "smoke: Escape ends the process", "still running");
}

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

void CheckRealHelp(const std::string& exe) {
    CloseHelpViewers();
    Quorvel quorvel(exe);
    if (!Started(quorvel, "F1 opens the help viewer")) return;
    Press(VK_F1);
    Check(WaitUntil([] { return !HelpViewerWindows().empty(); }, 30000), "F1 opens the help viewer",
          "no MS_WINHELP window appeared");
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

void CheckRecordedHelp(const std::string& exe) {
    char tempDir[MAX_PATH] = "";
    ::GetTempPathA(MAX_PATH, tempDir);
    const std::string log = std::string(tempDir) + "quorvel-help-calls.txt";
    const std::string helpFile = exe.substr(0, exe.rfind('.')) + ".HLP";
    ::DeleteFileA(log.c_str());
    ::SetEnvironmentVariableA("QUORVEL_HELP_LOG", log.c_str());
    ::SetEnvironmentVariableA("QUORVEL_HELP_FAIL", nullptr);
    {
        Quorvel quorvel(exe);
        if (Started(quorvel, "F1 asks for help")) {
            struct Modifier {
                const char* name;
                WORD vk;
            };
            for (const Modifier& modifier : {Modifier{"Shift", VK_SHIFT}, Modifier{"Ctrl", VK_CONTROL},
                                             Modifier{"Alt", VK_MENU}}) {
                Press(VK_F1, {modifier.vk});
                const bool handled = quorvel.TabBarrier();
                const std::string calls = ReadFile(log);
                Check(handled && calls.empty(), std::string(modifier.name) + "+F1 asks for no help",
                      handled ? "help asked: " + calls : "the keys did not arrive");
                ::DeleteFileA(log.c_str());  // each modifier on its own
            }
            std::string want;
            for (const int id : {IDC_GAIN, IDOK}) {
                quorvel.FocusControl(id);
                Press(VK_F1);
                want += HelpCallLine(quorvel.Dialog(), helpFile);
                const bool asked = WaitUntil([&] { return ReadFile(log) == want; });
                Check(asked,
                      "F1 with the focus on control " + std::to_string(id) +
                          " asks for help context 0x20066 of " + helpFile,
                      "calls: " + ReadFile(log) + "want: " + want);
            }
        }
    }

    ::DeleteFileA(log.c_str());
    ::SetEnvironmentVariableA("QUORVEL_HELP_FAIL", "1");
    Quorvel quorvel(exe);
    ::SetEnvironmentVariableA("QUORVEL_HELP_FAIL", nullptr);
    const std::string name = "a failing WinHelp shows the help-failure message";
    if (!Started(quorvel, name)) return;
    Press(VK_F1);
    HWND box = nullptr;
    WaitUntil([&] {
        const auto boxes = TopLevelWindows(quorvel.ProcessId(), [&](HWND hWnd) {
            return hWnd != quorvel.Dialog() && ClassName(hWnd) == "#32770" && ::IsWindowVisible(hWnd);
        });
        box = boxes.empty() ? nullptr : boxes.front();
        return box != nullptr;
    });
    if (box == nullptr) {
        Check(false, name, "no message box appeared");
        return;
    }
    struct Controls {
        std::vector<std::string> texts;
        bool hasIcon = false;
    } controls;
    ::EnumChildWindows(
        box,
        [](HWND child, LPARAM lParam) -> BOOL {
            auto& found = *reinterpret_cast<Controls*>(lParam);
            found.texts.push_back(TextOf(child));
            if (ClassName(child) == "Static" && (::GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
                found.hasIcon = true;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&controls));
    const auto& texts = controls.texts;
    const bool hasIcon = controls.hasIcon;
    bool hasMessage = false;
    for (const auto& text : texts) hasMessage = hasMessage || text == "Die Hilfe konnte nicht aufgerufen werden.";
    const std::string title = TextOf(box);
    std::string all;
    for (const auto& text : texts) all += Quoted(text) + " ";
    Check(hasMessage && hasIcon && title == "Quorvel", name,
          "title " + Quoted(title) + ", controls " + all + (hasIcon ? "" : "(no icon)"));
    Check(ReadFile(log) == HelpCallLine(quorvel.Dialog(), helpFile), "the failing call was the help call",
          ReadFile(log));

    quorvel.BringToFront(box);
    Press(VK_RETURN);
    const bool closed = WaitUntil([&] { return !::IsWindow(box); });
    Check(closed && quorvel.Running() && ::IsWindowVisible(quorvel.Dialog()),
          "after the help-failure message the dialog goes on", closed ? "the dialog is gone" : "the box stays");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr,
                     "usage: QuorvelDriver QUORVEL_EXE RECORDING_QUORVEL_EXE EDIT_SEQUENCES [GROUP...]\n");
        return 2;
    }
    const std::string exe = WindowsPath(argv[1]);
    const std::string recordingExe = WindowsPath(argv[2]);
    quorvel::testing::EditSequenceTable table;
    try {
        table = quorvel::testing::LoadEditSequences(WindowsPath(argv[3]));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "QuorvelDriver: %s\n", error.what());
        return 2;
    }

    const std::vector<std::string> groups(argv + 4, argv + argc);
    if (std::find(groups.begin(), groups.end(), "smoke") != groups.end()) {
        kStartTimeoutMs = 600000;
        kStepTimeoutMs = 120000;
        CheckSmoke(exe, table);
    }
    auto wanted = [&](const std::string& group) {
        return groups.empty() || std::find(groups.begin(), groups.end(), group) != groups.end();
    };
    if (wanted("opening")) {
        CheckIconPlacement();
        CheckOpening(exe, table);
    }
    if (wanted("tabs")) CheckTabOrder(exe);
    if (wanted("endings")) CheckEndings(exe);
    if (wanted("sequences")) CheckEditSequences(exe, table);
    if (wanted("help")) {
        CheckRealHelp(exe);
        CheckRecordedHelp(recordingExe);
    }

    std::printf("%d passed, %d failed\n", g_passed, g_failed);
    return g_failed == 0 ? 0 : 1;
}
