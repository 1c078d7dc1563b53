// Start with Windows through the reg tool: the exact commands, the order of the move of the
// old value, and the round trip in the registry with a program path holding blanks.
#include "check.h"

#include "platform/autostart.h"
#include "platform/win32/autostart_win32.h"
#include "platform/win32/util_win32.h"

#include <windows.h>

#include <deque>

using platform::win32::ProcessResult;
using platform::win32::RegTool;

namespace {

using Command = std::vector<std::wstring>;

// The expected commands are spelled out argument by argument, so a changed switch or order in the
// code under test fails the comparison.
const std::wstring key = L"HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const std::wstring program = L"C:\\Program Files\\Quorvane\\Quorvane.exe";
const Command queryNew = {L"query", key, L"/v", L"Quorvane"};
// The stored data keeps quotes around the program because its path holds a blank; without them the
// command line could be split there. The /f switch overwrites without asking, as nobody could
// answer a prompt.
const Command addNew = {L"add", key, L"/v", L"Quorvane", L"/t", L"REG_SZ", L"/d",
                        L"\"C:\\Program Files\\Quorvane\\Quorvane.exe\" --hidden", L"/f"};
const Command deleteNew = {L"delete", key, L"/v", L"Quorvane", L"/f"};
const Command queryOld = {L"query", key, L"/v", L"Brindlewick"};
const Command deleteOld = {L"delete", key, L"/v", L"Brindlewick", L"/f"};

// A tool that started and ended with `code`; a nonzero code is the tool's own refusal, unlike a
// tool that never started.
ProcessResult exited(unsigned long code, std::string err = {})
{
    ProcessResult result;
    result.ran = true;
    result.exitCode = code;
    result.err = std::move(err);
    return result;
}

ProcessResult notRun()
{
    ProcessResult result;
    // Only the error text is filled in, with no exit code, so callers have to tell this case from
    // a nonzero exit.
    result.error = "reg.exe could not be started: not found";
    return result;
}

// A reg tool that records the commands and answers from a script, in order; 0 once the
// script runs out.
struct FakeReg {
    std::vector<Command> commands;
    std::deque<ProcessResult> answers;
    RegTool tool()
    {
        // The function holds a pointer to this object, so the FakeReg must outlive it. Commands
        // and answers can be changed between calls and the next call sees them.
        return [this](const Command &arguments) {
            commands.push_back(arguments);
            // An empty script means success, so tests list answers just as far as they matter.
            if (answers.empty())
                return exited(0);
            // Copied out before pop_front() destroys the element it refers to.
            ProcessResult next = answers.front();
            answers.pop_front();
            return next;
        };
    }
};

// Puts brackets around each command, so a failure shows where one ends and the next begins.
std::string show(const std::vector<Command> &commands)
{
    std::string text;
    for (const Command &command : commands) {
        text += "[";
        for (const std::wstring &argument : command)
            text += " " + platform::win32::toUtf8(argument);
        text += " ]";
    }
    return text;
}

// Variadic because a list of commands holds commas, which the preprocessor would take as separate
// arguments.
#define CHECK_COMMANDS(actual, ...)                                                                               \
    do {                                                                                                          \
        const std::vector<Command> expected{__VA_ARGS__};                                                         \
        qvtest::report((actual) == expected, #actual " == {" #__VA_ARGS__ "}",                                   \
                       "got " + show(actual) + ", expected " + show(expected), __FILE__, __LINE__);               \
    } while (0)

// The same test key in two forms: below HKEY_CURRENT_USER for the direct registry calls, and with
// the root's short name for the reg tool. It lies apart from the real Run key, so the tests leave
// the user's startup entries alone.
const wchar_t *runSubKey = L"Software\\Quorvane Tests\\Run";
const std::string testPlace = "HKCU\\Software\\Quorvane Tests\\Run";

bool readValue(const wchar_t *name, std::wstring &data)
{
    wchar_t buffer[1024];
    // Counted in bytes, as the registry call expects, not in characters.
    DWORD size = sizeof(buffer);
    // The flag accepts string values alone and makes the call guarantee a terminating null, which
    // the assignment below depends on.
    if (RegGetValueW(HKEY_CURRENT_USER, runSubKey, name, RRF_RT_REG_SZ, nullptr, buffer, &size) != ERROR_SUCCESS)
        return false;
    data.assign(buffer);
    return true;
}

bool valueExists(const wchar_t *name)
{
    std::wstring data;
    return readValue(name, data);
}

void setValue(const wchar_t *name, const std::wstring &data)
{
    // The size is in bytes and includes the terminating null: a string of 3 characters is written
    // as 8 bytes.
    RegSetKeyValueW(HKEY_CURRENT_USER, runSubKey, name, REG_SZ, data.c_str(),
                    DWORD((data.size() + 1) * sizeof(wchar_t)));
}

} // namespace

TEST_CASE(autostart_commands_are_the_reg_tool_lists)
{
    {
        qvtest::Row row("query");
        FakeReg reg;
        // Exit code 0 means the value exists, 1 that it does not; a tool that did not run also
        // counts as not present.
        reg.answers = {exited(0)};
        CHECK(platform::win32::queryAutostart(reg.tool(), key, program).present);
        CHECK_COMMANDS(reg.commands, queryNew);
        reg.answers = {exited(1)};
        CHECK(!platform::win32::queryAutostart(reg.tool(), key, program).present);
        reg.answers = {notRun()};
        CHECK(!platform::win32::queryAutostart(reg.tool(), key, program).present);
    }
    {
        qvtest::Row row("enable");
        FakeReg reg;
        CHECK(platform::win32::enableAutostart(reg.tool(), key, program).ok);
        CHECK_COMMANDS(reg.commands, addNew);
        // The answer carries the line end that the tool prints; the expected error below has it
        // trimmed.
        reg.answers = {exited(1, "ERROR: Access is denied.\r\n")};
        const auto refused = platform::win32::enableAutostart(reg.tool(), key, program);
        CHECK(!refused.ok);
        CHECK_EQ(refused.error, std::string("ERROR: Access is denied."));
        // When the tool never started there is no output from it, so the start error has to reach
        // the caller unchanged.
        reg.answers = {notRun()};
        CHECK_EQ(platform::win32::enableAutostart(reg.tool(), key, program).error, notRun().error);
    }
    {
        qvtest::Row row("disable");
        FakeReg reg;
        CHECK(platform::win32::disableAutostart(reg.tool(), key).ok);
        CHECK_COMMANDS(reg.commands, deleteNew);
        // No value to delete: the delete fails, the value is not there, nothing to report.
        reg.commands.clear();
        // Answers the delete and then the query: the delete fails, the query finds nothing, so the
        // wanted state is reached and the result is ok.
        reg.answers = {exited(1, "ERROR: not found"), exited(1)};
        CHECK(platform::win32::disableAutostart(reg.tool(), key).ok);
        CHECK_COMMANDS(reg.commands, deleteNew, queryNew);
        // A value that stays is.
        reg.answers = {exited(1, "ERROR: Access is denied."), exited(0)};
        CHECK_EQ(platform::win32::disableAutostart(reg.tool(), key).error, std::string("ERROR: Access is denied."));
        reg.answers = {notRun()};
        CHECK(!platform::win32::disableAutostart(reg.tool(), key).ok);
    }
}

TEST_CASE(moving_the_old_value_writes_before_it_deletes)
{
    const struct {
        const char *label;
        // Consumed in the order query, add, delete; a row stops where the sequence is expected to
        // stop.
        std::deque<ProcessResult> answers;
        bool ok;
        // True once the old value was found, even if writing the new one then fails, so it has to
        // be read together with `ok`.
        bool moved;
        std::vector<Command> commands;
    } rows[] = {
        {"no old value: nothing written", {exited(1)}, true, false, {queryOld}},
        {"old value moved", {exited(0), exited(0), exited(0)}, true, true, {queryOld, addNew, deleteOld}},
        {"delete of the old value not looked at", {exited(0), exited(0), exited(1)}, true, true,
         {queryOld, addNew, deleteOld}},
        {"new value refused: old one kept", {exited(0), exited(1, "ERROR: denied")}, false, true, {queryOld, addNew}},
        {"tool missing", {notRun()}, false, false, {queryOld}},
    };
    // The order matters because a failed write must leave the old value in place: in the refused
    // row the list ends at the add, with no delete after it.
    for (const auto &row : rows) {
        qvtest::Row label(row.label);
        FakeReg reg;
        reg.answers = row.answers;
        // Starts as the opposite of the expected value, so a call that never sets it fails the
        // check.
        bool moved = !row.moved;
        const auto result = platform::win32::moveOldAutostart(reg.tool(), key, program, &moved);
        CHECK_EQ(result.ok, row.ok);
        CHECK_EQ(moved, row.moved);
        CHECK_COMMANDS(reg.commands, row.commands);
    }
}

TEST_CASE(autostart_round_trip_in_the_registry)
{
    // Clears what an aborted earlier run may have left, since the first checks need the value to
    // be absent.
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Quorvane Tests");
    // The accented letter takes two bytes in UTF-8 and one unit in UTF-16, so a wrong conversion
    // on the way to the registry or back would show.
    const std::string path = platform::win32::toUtf8(std::wstring(L"C:\\Program Files\\Quorv\u00e1ne Test\\Quorvane.exe"));
    const platform::Autostart autostart(path, testPlace);

    CHECK(!autostart.query().present);
    // Disabling what is not enabled succeeds, as in the scripted case above, but now with the real
    // tool.
    CHECK(autostart.disable().ok);

    const auto written = autostart.enable();
    CHECK(written.ok);
    CHECK_EQ(written.error, std::string());
    std::wstring data;
    // Read through the registry API and not through query(), so a mistake shared by enable() and
    // query() cannot hide.
    CHECK(readValue(L"Quorvane", data));
    CHECK_EQ(data, std::wstring(L"\"C:\\Program Files\\Quorv\u00e1ne Test\\Quorvane.exe\" --hidden"));
    const auto state = autostart.query();
    CHECK(state.present);
    CHECK(state.pointsHere);
    // The value is there but names another program, so being present and pointing here are
    // separate answers.
    CHECK(!platform::Autostart("C:\\Elsewhere\\Quorvane.exe", testPlace).query().pointsHere);
    // A path as Qt gives it is stored in the system's form.
    CHECK(platform::Autostart("C:/Program Files/Quorv\xc3\xa1ne Test/Quorvane.exe", testPlace).query().pointsHere);

    CHECK(autostart.disable().ok);
    // Checked directly as well, so a query that wrongly answers "not present" cannot stand in for
    // a real delete.
    CHECK(!valueExists(L"Quorvane"));
    CHECK(!autostart.query().present);

    // Refused by the tool: its own message comes back.
    const auto refused = platform::Autostart(path, "HKXX\\Software\\Quorvane Tests\\Run").enable();
    CHECK(!refused.ok);
    // Just the presence of a message is checked, as the wording is the tool's own and can differ
    // with the system's language.
    CHECK(!refused.error.empty());

    // The default place is the current user's Run key.
    CHECK_EQ(platform::Autostart(path).place(), std::string("HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run"));
}

TEST_CASE(the_old_value_moves_in_the_registry)
{
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Quorvane Tests");
    const platform::Autostart autostart("C:\\Program Files\\Quorvane\\Quorvane.exe", testPlace);
    // Set to true first, so the check below proves that moveOld() wrote false when there was
    // nothing to move.
    bool moved = true;
    CHECK(autostart.moveOld(&moved).ok);
    CHECK(!moved);
    CHECK(!valueExists(L"Quorvane"));

    // The old data names a different program, which tells a rewritten value from a copied one.
    setValue(L"Brindlewick", L"\"C:\\Old\\Brindlewick.exe\" --hidden");
    CHECK(autostart.moveOld(&moved).ok);
    CHECK(moved);
    CHECK(!valueExists(L"Brindlewick"));
    std::wstring data;
    CHECK(readValue(L"Quorvane", data));
    // The new value holds this program's path, not the old data: moving means enabling anew and
    // dropping the old name.
    CHECK_EQ(data, std::wstring(L"\"C:\\Program Files\\Quorvane\\Quorvane.exe\" --hidden"));
    // Removes the whole test key, so nothing of it stays in the user's registry.
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Quorvane Tests");
}
