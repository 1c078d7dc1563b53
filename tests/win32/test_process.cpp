// The child-process runner behind the reg tool, and the host's reading of the command line:
// quoting, exit codes, output, the time-out, and arguments that must arrive unchanged.
#include "check.h"

#include "platform/host.h"
#include "platform/win32/process_win32.h"
#include "platform/win32/util_win32.h"

#include <windows.h>

#include <cstdio>

using platform::win32::ProcessResult;
using platform::win32::runProcess;

namespace {

// Arguments that a naive quoting would change on their way to the child.
const std::vector<std::wstring> trickyArguments = {
    L"plain",
    L"",
    L"two words",
    L"C:\\Program Files\\Quorvane\\",
    L"say \"hi\"",
    L"back\\\\\"slash",
    L"\\\\server\\share",
    L"tab\there",
    L"caf\u00e9 \u20ac \U0001F600",
    L"\"",
    L"--hidden",
};

ProcessResult runChild(const std::vector<std::wstring> &arguments, unsigned long timeoutMs = 20000)
{
    std::vector<std::wstring> all = {L"--child"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return runProcess(qvtest::selfPath(), all, timeoutMs);
}

} // namespace

// Prints what the host would hand the app: each argument as UTF-8 on its own line, in hex.
CHILD_MODE(arguments)
{
    for (const std::string &argument : platform::readCommandLineArguments()) {
        for (const unsigned char c : argument)
            std::printf("%02x", c);
        std::printf("\n");
    }
    return 0;
}

CHILD_MODE(exit_with)
{
    std::fputs("to standard output", stdout);
    std::fputs("to standard error", stderr);
    return std::stoi(arguments.at(0));
}

CHILD_MODE(linger)
{
    Sleep(30000);
    return 0;
}

TEST_CASE(quoting_follows_the_runtime_rules)
{
    const struct {
        const wchar_t *argument;
        const wchar_t *quoted;
    } rows[] = {
        {L"query", L"query"},
        {L"", L"\"\""},
        {L"a b", L"\"a b\""},
        {L"a\\b", L"a\\b"},
        {L"a\\\\b c", L"\"a\\\\b c\""},
        {L"end\\ ", L"\"end\\ \""},
        {L"C:\\x y\\", L"\"C:\\x y\\\\\""},
        {L"q\"q", L"\"q\\\"q\""},
        {L"b\\\"q", L"\"b\\\\\\\"q\""},
        {L"\"C:\\a b\\q.exe\" --hidden", L"\"\\\"C:\\a b\\q.exe\\\" --hidden\""},
    };
    for (const auto &row : rows) {
        qvtest::Row label(platform::win32::toUtf8(row.argument));
        CHECK_EQ(platform::win32::quoteArgument(row.argument), std::wstring(row.quoted));
    }
}

TEST_CASE(arguments_reach_a_child_unchanged)
{
    const ProcessResult run = runChild([] {
        std::vector<std::wstring> all = {L"arguments"};
        all.insert(all.end(), trickyArguments.begin(), trickyArguments.end());
        return all;
    }());
    CHECK(run.ran);
    CHECK_EQ(run.exitCode, 0ul);
    std::vector<std::string> expected;
    for (const std::wstring &argument : trickyArguments) {
        std::string hex;
        for (const unsigned char c : platform::win32::toUtf8(argument)) {
            char pair[3];
            std::snprintf(pair, sizeof(pair), "%02x", c);
            hex += pair;
        }
        expected.push_back(hex);
    }
    // The child's own "--child" and mode come first.
    std::vector<std::string> lines;
    std::string line;
    for (const char c : run.out) {
        if (c == '\n') {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    CHECK_EQ(lines.size(), expected.size() + 2);
    if (lines.size() == expected.size() + 2)
        CHECK_EQ(std::vector<std::string>(lines.begin() + 2, lines.end()), expected);
}

TEST_CASE(exit_code_and_both_streams_are_captured)
{
    const ProcessResult run = runChild({L"exit_with", L"7"});
    CHECK(run.ran);
    CHECK_EQ(run.exitCode, 7ul);
    CHECK_EQ(run.out, std::string("to standard output"));
    CHECK_EQ(run.err, std::string("to standard error"));
}

TEST_CASE(a_child_past_its_time_out_is_ended)
{
    const ULONGLONG start = GetTickCount64();
    const ProcessResult run = runChild({L"linger"}, 300);
    const ULONGLONG took = GetTickCount64() - start;
    CHECK(!run.ran);
    CHECK(run.error.find("did not finish") != std::string::npos);
    CHECK(took < 10000);
}

TEST_CASE(a_program_that_cannot_start_is_an_error)
{
    const ProcessResult run = runProcess(L"C:\\no such folder\\reg.exe", {L"query"}, 5000);
    CHECK(!run.ran);
    CHECK(run.error.find("could not be started") != std::string::npos);
    // The system's tool is named by its full path in the system folder.
    const std::wstring reg = platform::win32::systemProgram(L"reg.exe");
    wchar_t folder[MAX_PATH];
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    CHECK_EQ(reg, std::wstring(folder, length) + L"\\reg.exe");
    CHECK(GetFileAttributesW(reg.c_str()) != INVALID_FILE_ATTRIBUTES);
}
