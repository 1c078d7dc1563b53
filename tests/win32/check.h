#pragma once
// A tiny check harness for the Windows layer's test program (plain C++, no Qt): one line per
// check, then "N passed, N failed"; the program exits non-zero on any failure. The same
// program also plays the child processes some checks need (`--child MODE ARGS...`).
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace qvtest {

using CaseFunction = void (*)();
using ChildFunction = int (*)(const std::vector<std::wstring> &arguments);

struct RegisterCase {
    RegisterCase(const char *name, CaseFunction run);
};
struct RegisterChild {
    RegisterChild(const char *name, ChildFunction run);
};

// Names the table row the checks inside its scope belong to.
class Row {
public:
    explicit Row(std::string label);
    ~Row();
    Row(const Row &) = delete;
    Row &operator=(const Row &) = delete;

private:
    std::string previous_;
};

void report(bool ok, const char *expression, const std::string &detail, const char *file, int line);

std::string show(const std::string &text);
std::string show(const std::wstring &text);
std::string show(const char *text);
std::string show(bool value);
std::string show(const std::vector<std::string> &list);
template <class T>
std::string show(const T &value)
{
    std::ostringstream out;
    out << value;
    return out.str();
}

template <class A, class B>
void checkEqual(const A &actual, const B &expected, const char *expression, const char *file, int line)
{
    const bool ok = actual == expected;
    report(ok, expression, ok ? std::string() : "got " + show(actual) + ", expected " + show(expected), file, line);
}

// The test program's own path, to start it again as a child.
std::wstring selfPath();
// A folder for one case under the temporary folder, made on first use (the run's wine
// prefix is thrown away afterwards).
std::wstring scratchFolder(const wchar_t *name);

} // namespace qvtest

#define QV_JOIN2(a, b) a##b
#define QV_JOIN(a, b) QV_JOIN2(a, b)
#define TEST_CASE(name)                                                                                           \
    static void name();                                                                                           \
    static const qvtest::RegisterCase QV_JOIN(name, _registered)(#name, name);                                    \
    static void name()
#define CHILD_MODE(name)                                                                                          \
    static int QV_JOIN(child_, name)(const std::vector<std::wstring> &arguments);                                 \
    static const qvtest::RegisterChild QV_JOIN(child_, QV_JOIN(name, _registered))(#name, QV_JOIN(child_, name)); \
    static int QV_JOIN(child_, name)([[maybe_unused]] const std::vector<std::wstring> &arguments)

#define CHECK(condition) qvtest::report(static_cast<bool>(condition), #condition, std::string(), __FILE__, __LINE__)
#define CHECK_EQ(actual, expected) qvtest::checkEqual((actual), (expected), #actual " == " #expected, __FILE__, __LINE__)
