// The program's start-up pieces: the single-instance mutex seen from a second process, the
// hand-over to the running window, the command line as UTF-8, and the light or dark title bar.
#include "check.h"

#include "platform/color_scheme.h"
#include "platform/host.h"
#include "platform/win32/process_win32.h"

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

namespace {

constexpr int anotherRunningCode = 3;
constexpr int firstInstanceCode = 4;
constexpr int windowFoundCode = 5;
constexpr int noWindowCode = 6;

platform::win32::ProcessResult runChild(const std::vector<std::wstring> &arguments)
{
    std::vector<std::wstring> all = {L"--child"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return platform::win32::runProcess(qvtest::selfPath(), all, 20000);
}

// A stand-in for the running instance's main window, hidden in the tray while minimised, on
// a thread of its own that keeps answering messages while the main thread waits for a child.
class RunningWindow {
public:
    RunningWindow()
    {
        thread_ = std::thread([this] {
            WNDCLASSW windowClass{};
            windowClass.lpfnWndProc = DefWindowProcW;
            windowClass.hInstance = GetModuleHandleW(nullptr);
            windowClass.lpszClassName = L"APP_HOST_WIN32_WINDOW";
            RegisterClassW(&windowClass);
            HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"Quorvane", WS_OVERLAPPEDWINDOW, 10, 10, 400,
                                          300, nullptr, nullptr, windowClass.hInstance, nullptr);
            if (window) {
                ShowWindow(window, SW_SHOWMINNOACTIVE);
                ShowWindow(window, SW_HIDE);
            }
            window_ = window;
            threadId_ = GetCurrentThreadId();
            ready_ = true;
            MSG message;
            while (GetMessageW(&message, nullptr, 0, 0) > 0) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
            if (window)
                DestroyWindow(window);
            UnregisterClassW(windowClass.lpszClassName, windowClass.hInstance);
        });
        while (!ready_)
            Sleep(5);
    }
    ~RunningWindow()
    {
        PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
        thread_.join();
    }
    HWND window() const { return window_; }

private:
    std::thread thread_;
    std::atomic<bool> ready_{false};
    HWND window_ = nullptr;
    DWORD threadId_ = 0;
};

struct PersonalizeValue {
    static constexpr const wchar_t *key = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
    static void set(DWORD value)
    {
        RegSetKeyValueW(HKEY_CURRENT_USER, key, L"AppsUseLightTheme", REG_DWORD, &value, sizeof(value));
    }
    static void clear() { RegDeleteKeyValueW(HKEY_CURRENT_USER, key, L"AppsUseLightTheme"); }
    static bool get(DWORD &value)
    {
        DWORD size = sizeof(value);
        return RegGetValueW(HKEY_CURRENT_USER, key, L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value, &size) ==
               ERROR_SUCCESS;
    }
};

// Puts the user's own setting back, should the checks ever run outside a throw-away prefix.
struct KeepPersonalizeValue {
    DWORD value = 0;
    bool present = PersonalizeValue::get(value);
    ~KeepPersonalizeValue()
    {
        if (present)
            PersonalizeValue::set(value);
        else
            PersonalizeValue::clear();
    }
};

} // namespace

// What a second start does: hand over to the running instance when there is one.
CHILD_MODE(second_start)
{
    platform::SingleInstance instance;
    if (!instance.anotherRunning())
        return firstInstanceCode;
    if (arguments.empty())
        return anotherRunningCode;
    return platform::activateRunningInstance() ? windowFoundCode : noWindowCode;
}

TEST_CASE(a_second_process_sees_the_running_instance)
{
    {
        platform::SingleInstance first;
        CHECK(first.guarded());
        CHECK(!first.anotherRunning());
        CHECK_EQ(runChild({L"second_start"}).exitCode, static_cast<unsigned long>(anotherRunningCode));
    }
    // Released with the first instance: the next start is the first again.
    CHECK_EQ(runChild({L"second_start"}).exitCode, static_cast<unsigned long>(firstInstanceCode));
}

TEST_CASE(a_second_start_brings_the_hidden_window_back)
{
    platform::SingleInstance first;
    CHECK_EQ(runChild({L"second_start", L"activate"}).exitCode, static_cast<unsigned long>(noWindowCode));

    RunningWindow running;
    CHECK(running.window() != nullptr);
    if (!running.window())
        return;
    CHECK(!IsWindowVisible(running.window()));
    CHECK(IsIconic(running.window()));
    CHECK_EQ(runChild({L"second_start", L"activate"}).exitCode, static_cast<unsigned long>(windowFoundCode));
    CHECK(IsWindowVisible(running.window()));
    CHECK(!IsIconic(running.window()));
}

TEST_CASE(utf16_text_becomes_utf8)
{
    const std::u16string longText(40000, u'a');
    const struct {
        const char *label;
        const char16_t *text;
        std::string utf8;
    } rows[] = {
        {"no text", nullptr, ""},
        {"empty", u"", ""},
        {"ascii", u"--hidden", "--hidden"},
        {"accents and euro", u"caf\u00e9 \u20ac", "caf\xc3\xa9 \xe2\x82\xac"},
        {"surrogate pair", u"\U0001F600", "\xf0\x9f\x98\x80"},
        {"lone high surrogate", u"a\xD83D" "b", ""},
        {"lone low surrogate", u"\xDE00", ""},
        {"read up to 32767 units", longText.c_str(), std::string(32767, 'a')},
    };
    for (const auto &row : rows) {
        qvtest::Row label(row.label);
        CHECK_EQ(platform::toUtf8(row.text), row.utf8);
    }
}

TEST_CASE(command_line_splits_into_utf8_arguments)
{
    using List = std::vector<std::string>;
    const struct {
        const char *label;
        const char16_t *line;
        List arguments;
    } rows[] = {
        {"program only", u"\"C:\\Program Files\\Quorvane\\Quorvane.exe\"", {}},
        {"program name dropped", u"C:\\Quorvane.exe --hidden", {"--hidden"}},
        {"in order", u"q.exe b a --hidden", {"b", "a", "--hidden"}},
        {"quoted blank", u"q.exe \"two words\" x", {"two words", "x"}},
        {"empty argument", u"q.exe \"\" x", {"", "x"}},
        {"escaped quote", u"q.exe say\\\"hi\\\"", {"say\"hi\""}},
        {"backslashes before a quote", u"q.exe \"C:\\dir\\\\\" next", {"C:\\dir\\", "next"}},
        {"non-ASCII", u"q.exe J\u00f6rg \u0928\u092e\u0938\u094d\u0924\u0947 \U0001F600",
         {"J\xc3\xb6rg", "\xe0\xa4\xa8\xe0\xa4\xae\xe0\xa4\xb8\xe0\xa5\x8d\xe0\xa4\xa4\xe0\xa5\x87", "\xf0\x9f\x98\x80"}},
        {"unpaired surrogate becomes empty in place", u"q.exe a \xD800 b", {"a", "", "b"}},
    };
    for (const auto &row : rows) {
        qvtest::Row label(row.label);
        CHECK_EQ(platform::commandLineArguments(row.line), row.arguments);
    }
    CHECK_EQ(platform::commandLineArguments(nullptr), List{});
}

TEST_CASE(title_bar_and_colour_scheme_follow_the_apps_setting)
{
    const KeepPersonalizeValue keep;
    HWND window = CreateWindowExW(0, L"STATIC", L"Quorvane", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    CHECK(window != nullptr);
    const struct {
        const char *label;
        bool present;
        DWORD value;
        platform::TitleBarTheme bar;
        platform::ColorScheme scheme;
    } rows[] = {
        {"dark apps", true, 0, platform::TitleBarTheme::dark, platform::ColorScheme::dark},
        {"light apps", true, 1, platform::TitleBarTheme::light, platform::ColorScheme::light},
        {"no setting", false, 0, platform::TitleBarTheme::unchanged, platform::ColorScheme::unknown},
    };
    for (const auto &row : rows) {
        qvtest::Row label(row.label);
        if (row.present)
            PersonalizeValue::set(row.value);
        else
            PersonalizeValue::clear();
        CHECK(platform::applySystemThemeToTitleBar(window) == row.bar);
        CHECK(platform::systemColorScheme() == row.scheme);
    }
    CHECK(platform::applySystemThemeToTitleBar(nullptr) == platform::TitleBarTheme::unchanged);
    if (window)
        DestroyWindow(window);
}

namespace {

constexpr int consoleReachedCode = 7;
constexpr int noConsoleCode = 8;

// A child of this program without a console of its own (as a GUI program starts), its
// standard streams on pipes or on nothing; the pipes' text is collected after it ends.
struct DetachedRun {
    unsigned long exitCode = 99;
    std::string out;
};

std::string drain(HANDLE pipe)
{
    std::string text;
    char buffer[512];
    DWORD read = 0;
    DWORD available = 0;
    while (PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr) && available > 0 &&
           ReadFile(pipe, buffer, sizeof(buffer), &read, nullptr) && read > 0)
        text.append(buffer, read);
    return text;
}

DetachedRun runDetached(const std::wstring &mode, bool redirected)
{
    DetachedRun run;
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    // No handles at all, as a program started from the desktop has; not the parent's.
    startup.dwFlags = STARTF_USESTDHANDLES;
    if (redirected) {
        if (!CreatePipe(&readEnd, &writeEnd, &inherit, 1 << 16))
            return run;
        SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
        startup.hStdOutput = writeEnd;
        startup.hStdError = writeEnd;
    }
    std::wstring line = platform::win32::commandLine(qvtest::selfPath(), {L"--child", mode});
    PROCESS_INFORMATION info{};
    const BOOL started = CreateProcessW(qvtest::selfPath().c_str(), line.data(), nullptr, nullptr, redirected,
                                        DETACHED_PROCESS, nullptr, nullptr, &startup, &info);
    if (writeEnd)
        CloseHandle(writeEnd);
    if (started) {
        WaitForSingleObject(info.hProcess, 20000);
        DWORD code = 99;
        GetExitCodeProcess(info.hProcess, &code);
        run.exitCode = code;
        CloseHandle(info.hThread);
        CloseHandle(info.hProcess);
    }
    if (readEnd) {
        run.out = drain(readEnd);
        CloseHandle(readEnd);
    }
    return run;
}

bool stdoutIsConsole()
{
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

} // namespace

CHILD_MODE(session_name)
{
    std::printf("%s\n", platform::instanceServerName().c_str());
    return 0;
}

TEST_CASE(the_instance_socket_is_named_after_the_logon_session)
{
    DWORD session = 12345;
    CHECK(ProcessIdToSessionId(GetCurrentProcessId(), &session));
    CHECK_EQ(platform::logonSessionId(), static_cast<unsigned long>(session));
    const std::string name = platform::instanceServerName();
    CHECK_EQ(name, "Quorvane-instance-session-" + std::to_string(session));
    // Another process of the same session meets this one there.
    const auto child = runChild({L"session_name"});
    CHECK_EQ(child.exitCode, 0ul);
    CHECK_EQ(child.out, name + "\r\n");
}

// Whatever the streams lead to, the child says so on them after the console work.
CHILD_MODE(console_parent)
{
    platform::attachParentConsole();
    const bool console = stdoutIsConsole();
    std::printf("out after attaching\n");
    std::fprintf(stderr, "err after attaching\n");
    std::fflush(stdout);
    std::fflush(stderr);
    return console ? consoleReachedCode : noConsoleCode;
}

TEST_CASE(console_work_keeps_redirected_streams)
{
    // The parent needs a console for the child to attach to; a failure means it has one.
    AllocConsole();
    {
        qvtest::Row label("redirected streams are kept");
        const DetachedRun run = runDetached(L"console_parent", true);
        CHECK_EQ(run.exitCode, static_cast<unsigned long>(noConsoleCode));
        CHECK(run.out.find("out after attaching") != std::string::npos);
        CHECK(run.out.find("err after attaching") != std::string::npos);
    }
    // Reaching the console itself (streams that led nowhere, a console of its own) needs a
    // console that wine's null display driver does not give a detached child.
}

TEST_CASE(colorization_change_names_its_window)
{
    MSG message{};
    message.hwnd = reinterpret_cast<HWND>(0x1234);
    message.message = platform::colorizationChangedMessage;
    CHECK(platform::colorizationChangedWindow(&message) == reinterpret_cast<void *>(0x1234));
    message.message = WM_SETTINGCHANGE;
    CHECK(platform::colorizationChangedWindow(&message) == nullptr);
    CHECK(platform::colorizationChangedWindow(nullptr) == nullptr);
}
