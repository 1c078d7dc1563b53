#pragma once
// Runs a helper program (the system's reg tool) as a child process: by its full path, with
// every argument quoted so that the child's parser gives it back unchanged, with the
// parent's environment, capturing the exit code and both output streams, and never
// waiting longer than a time-out.
#include <string>
#include <vector>

namespace platform::win32 {

struct ProcessResult {
    bool ran = false;         // the program started and ended within the time-out
    std::string error;        // why not, when !ran
    unsigned long exitCode = 0;
    std::string out;          // standard output and error as the program wrote them
    std::string err;
};

// One argument as the Microsoft C runtime and CommandLineToArgvW read it back: left alone
// when it holds no blank, tab, line break or double quote (and is not empty), otherwise in
// double quotes, with each quote and the backslashes in front of one or of the closing
// quote escaped by backslashes.
std::wstring quoteArgument(const std::wstring &argument);
// The program's path in double quotes, then each argument quoted, separated by blanks.
std::wstring commandLine(const std::wstring &program, const std::vector<std::wstring> &arguments);

// A program of the system folder by its full path (GetSystemDirectoryW + "\" + name), never
// by a bare name that the search order could resolve to a planted program.
std::wstring systemProgram(const wchar_t *name);

// Starts `program` (a full path), waits at most timeoutMs for it to end and collects its
// output; a child that outlives the time-out is ended.
ProcessResult runProcess(const std::wstring &program, const std::vector<std::wstring> &arguments,
                         unsigned long timeoutMs);

} // namespace platform::win32
