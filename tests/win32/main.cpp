/*
 * Runs the registered cases in turn, printing a line per check and a total, or plays one child
 * mode when started with --child. Cases and child modes enter a shared registry during static
 * initialisation, so it is filled before main() reads it. While a case runs, main() and Row keep
 * its name and row label in globals, which report() puts in front of each line as it counts the
 * result.
 */
#include "check.h"

#include "platform/win32/util_win32.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstring>
#include <map>

namespace qvtest {

namespace {

struct Registry {
    std::vector<std::pair<const char *, CaseFunction>> cases;
    std::map<std::string, ChildFunction> children;
};

Registry &registry()
{
    // Created on first use, so registering objects in other source files work whatever order their
    // static initialisation takes.
    static Registry r;
    return r;
}

const char *currentCase = "";
std::string currentRow;
int passed = 0;
int failed = 0;

} // namespace

RegisterCase::RegisterCase(const char *name, CaseFunction run) { registry().cases.emplace_back(name, run); }
RegisterChild::RegisterChild(const char *name, ChildFunction run) { registry().children[name] = run; }

// The outer label is saved before it is replaced, so rows can nest and the destructor brings the
// outer one back.
Row::Row(std::string label) : previous_(currentRow) { currentRow = std::move(label); }
Row::~Row() { currentRow = previous_; }

void report(bool ok, const char *expression, const std::string &detail, const char *file, int line)
{
    // The conditional picks the counter itself, not a copy, so exactly one of the two goes up.
    ++(ok ? passed : failed);
    std::string text = std::string(ok ? "ok   " : "FAIL ") + currentCase;
    if (!currentRow.empty())
        text += " [" + currentRow + "]";
    text += ": ";
    text += expression;
    if (!ok) {
        const char *base = std::strrchr(file, '/');
        text += (detail.empty() ? std::string() : " -- " + detail) + " (" + (base ? base + 1 : file) + ":" +
                std::to_string(line) + ")";
    }
    // One line per check, whatever the row's label holds.
    std::string printed;
    for (const char ch : text) {
        // Without the cast, bytes of UTF-8 text would be negative where char is signed and be
        // escaped too. A line feed prints as \x0a.
        if (static_cast<unsigned char>(ch) < 0x20) {
            char hex[8];
            std::snprintf(hex, sizeof(hex), "\\x%02x", static_cast<unsigned char>(ch));
            printed += hex;
        } else {
            printed += ch;
        }
    }
    std::printf("%s\n", printed.c_str());
    // Flushed per line, so the results so far survive if a later check crashes the program.
    std::fflush(stdout);
}

std::string show(const std::string &text)
{
    std::string out = "\"";
    for (const char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof(hex), "\\x%02x", c);
            out += hex;
        } else {
            out += ch;
        }
    }
    return out + "\"";
}
std::string show(const std::wstring &text) { return show(platform::win32::toUtf8(text)); }
std::string show(const char *text) { return text ? show(std::string(text)) : std::string("null"); }
std::string show(bool value) { return value ? "true" : "false"; }
std::string show(const std::vector<std::string> &list)
{
    std::string out = "{";
    for (std::size_t i = 0; i < list.size(); ++i)
        out += (i ? ", " : "") + show(list[i]);
    return out + "}";
}

std::wstring selfPath()
{
    wchar_t path[MAX_PATH * 2];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH * 2);
    return std::wstring(path, length);
}

std::wstring scratchFolder(const wchar_t *name)
{
    wchar_t temp[MAX_PATH];
    const DWORD length = GetTempPathW(MAX_PATH, temp);
    // The path from GetTempPathW ends with a backslash, and the process id keeps concurrent runs
    // apart.
    std::wstring folder = std::wstring(temp, length) + L"qv-win32-tests-" + std::to_wstring(GetCurrentProcessId());
    // CreateDirectoryW makes one level at a time, so the parent comes first. A folder that already
    // exists makes the call fail, which is fine here.
    CreateDirectoryW(folder.c_str(), nullptr);
    folder += L"\\";
    folder += name;
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

} // namespace qvtest

int main()
{
    using namespace qvtest;
    int count = 0;
    wchar_t **argv = CommandLineToArgvW(GetCommandLineW(), &count);
    // Copied into owned strings before the array is freed.
    std::vector<std::wstring> arguments(argv, argv + count);
    LocalFree(argv);

    if (arguments.size() >= 3 && arguments[1] == L"--child") {
        const auto child = registry().children.find(platform::win32::toUtf8(arguments[2]));
        // An unknown mode ends with 99 and runs no cases.
        if (child == registry().children.end())
            return 99;
        return child->second(std::vector<std::wstring>(arguments.begin() + 3, arguments.end()));
    }

    for (const auto &[name, run] : registry().cases) {
        // Only the cases named on the command line, when any are.
        if (arguments.size() > 1) {
            bool chosen = false;
            for (std::size_t i = 1; i < arguments.size(); ++i)
                chosen = chosen || platform::win32::toUtf8(arguments[i]) == name;
            if (!chosen)
                continue;
        }
        currentCase = name;
        run();
    }
    std::printf("%d passed, %d failed\n", passed, failed);
    // A run without a passed check fails too, so a mistyped case name does not look like success.
    return failed == 0 && passed > 0 ? 0 : 1;
}
