#include "platform/win32/process_win32.h"

#include "platform/win32/util_win32.h"

#include <windows.h>

namespace platform::win32 {

namespace {

class Handle {
public:
    Handle() = default;
    explicit Handle(HANDLE handle) : h_(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
    ~Handle() { reset(); }
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;
    HANDLE get() const { return h_; }
    HANDLE *out() { reset(); return &h_; }
    void reset()
    {
        if (h_)
            CloseHandle(h_);
        h_ = nullptr;
    }

private:
    HANDLE h_ = nullptr;
};

// Whatever the pipe holds now, without blocking.
void drain(HANDLE pipe, std::string &into)
{
    char buffer[4096];
    for (;;) {
        DWORD available = 0;
        if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr) || available == 0)
            return;
        DWORD read = 0;
        if (!ReadFile(pipe, buffer, available < sizeof(buffer) ? available : DWORD(sizeof(buffer)), &read, nullptr) ||
            read == 0)
            return;
        into.append(buffer, read);
    }
}

ProcessResult failure(std::string text)
{
    ProcessResult result;
    result.error = std::move(text);
    return result;
}

} // namespace

std::wstring quoteArgument(const std::wstring &argument)
{
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos)
        return argument;
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes count as escapes only in front of a quote.
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, L'\\');
    quoted += L'"';
    return quoted;
}

std::wstring commandLine(const std::wstring &program, const std::vector<std::wstring> &arguments)
{
    // The program name is read up to the next quote, without escapes; a path holds no quote.
    std::wstring line = L"\"" + program + L"\"";
    for (const std::wstring &argument : arguments)
        line += L" " + quoteArgument(argument);
    return line;
}

std::wstring systemProgram(const wchar_t *name)
{
    wchar_t folder[MAX_PATH];
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return {};
    return std::wstring(folder, length) + L"\\" + name;
}

ProcessResult runProcess(const std::wstring &program, const std::vector<std::wstring> &arguments,
                         unsigned long timeoutMs)
{
    const std::string name = toUtf8(program);
    if (program.empty())
        return failure("no program to run");

    SECURITY_ATTRIBUTES inherit{};
    inherit.nLength = sizeof(inherit);
    inherit.bInheritHandle = TRUE;
    Handle outRead, outWrite, errRead, errWrite;
    if (!CreatePipe(outRead.out(), outWrite.out(), &inherit, 0) ||
        !CreatePipe(errRead.out(), errWrite.out(), &inherit, 0))
        return failure(name + " could not be started: " + errorText(GetLastError()));
    // Only the child's ends are inherited.
    SetHandleInformation(outRead.get(), HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(errRead.get(), HANDLE_FLAG_INHERIT, 0);
    // No input: a tool that would ask a question reads the end of its input instead of waiting.
    Handle input(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0,
                             nullptr));

    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input.get();
    startup.hStdOutput = outWrite.get();
    startup.hStdError = errWrite.get();

    std::wstring line = commandLine(program, arguments);
    PROCESS_INFORMATION info{};
    // The application name is the full path, so the command line's first word is never searched.
    if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr,
                        &startup, &info))
        return failure(name + " could not be started: " + errorText(GetLastError()));
    Handle process(info.hProcess);
    Handle thread(info.hThread);
    // Once the child has the write ends, only its copies keep the pipes open.
    outWrite.reset();
    errWrite.reset();
    input.reset();

    // Polling both pipes from this thread keeps a chatty child from blocking on a full pipe,
    // and never waits for an end of file that a handle leaked into another process could
    // hold back.
    ProcessResult result;
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        drain(outRead.get(), result.out);
        drain(errRead.get(), result.err);
        const ULONGLONG now = GetTickCount64();
        if (now >= deadline) {
            TerminateProcess(process.get(), 1);
            WaitForSingleObject(process.get(), 5000);
            return failure(name + " did not finish within " + std::to_string(timeoutMs) + " ms");
        }
        const ULONGLONG left = deadline - now;
        const DWORD wait = WaitForSingleObject(process.get(), left < 10 ? DWORD(left) : DWORD(10));
        if (wait == WAIT_OBJECT_0)
            break;
        if (wait == WAIT_FAILED)
            return failure(name + " could not be waited for: " + errorText(GetLastError()));
    }
    drain(outRead.get(), result.out);
    drain(errRead.get(), result.err);
    DWORD code = 0;
    if (!GetExitCodeProcess(process.get(), &code))
        return failure(name + " gave no exit code: " + errorText(GetLastError()));
    result.ran = true;
    result.exitCode = code;
    return result;
}

} // namespace platform::win32
