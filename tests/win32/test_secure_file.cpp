// The DPAPI-protected file of secrets: what lies on disk, values kept intact, and damaged
// files that are deleted rather than left to hide every later value.
#include "check.h"

#include "platform/secure_file.h"
#include "platform/win32/json_strings.h"
#include "platform/win32/util_win32.h"

#include <windows.h>
#include <wincrypt.h>

using platform::SecureFile;
using platform::win32::toUtf8;

namespace {

// A file that can't be opened gives an empty string, the same as an empty file. The search for
// "tok-" in the round trip would pass on that too, so it counts only together with the unprotect
// check after it.
std::string readRaw(const std::wstring &path)
{
    std::string bytes;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return bytes;
    char buffer[4096];
    DWORD read = 0;
    // ReadFile reports the end of a file as success with zero bytes, so the count ends the loop as
    // well as the result.
    while (ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read > 0)
        bytes.append(buffer, read);
    CloseHandle(file);
    return bytes;
}

// CREATE_ALWAYS replaces whatever is there, which lets the damaged rows share one path. The handle
// is opened without sharing, so it must be closed before a SecureFile opens the same path.
void writeRaw(const std::wstring &path, const std::string &bytes)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

// With no description and no flags, the bytes are bound to the current user. The const_cast only
// satisfies DATA_BLOB's pointer type, as the input is not modified. A failure gives an empty
// string.
std::string protect(const std::string &plain)
{
    DATA_BLOB in{DWORD(plain.size()), reinterpret_cast<BYTE *>(const_cast<char *>(plain.data()))};
    DATA_BLOB out{};
    if (!CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, 0, &out))
        return {};
    // Copied by length, since protected bytes may contain zeros, and before LocalFree, since the
    // system allocated the block and the caller has to release it.
    std::string bytes(reinterpret_cast<const char *>(out.pbData), out.cbData);
    LocalFree(out.pbData);
    return bytes;
}

// The plain text and the description a file unprotects to, by the system's own call.
bool unprotect(const std::string &bytes, std::string &plain, std::wstring &description)
{
    DATA_BLOB in{DWORD(bytes.size()), reinterpret_cast<BYTE *>(const_cast<char *>(bytes.data()))};
    DATA_BLOB out{};
    wchar_t *name = nullptr;
    if (!CryptUnprotectData(&in, &name, nullptr, nullptr, nullptr, 0, &out))
        return false;
    plain.assign(reinterpret_cast<const char *>(out.pbData), out.cbData);
    // The description is a second allocation with its own LocalFree. A null pointer becomes an
    // empty string, so the caller compares one form only.
    description = name ? name : L"";
    LocalFree(out.pbData);
    if (name)
        LocalFree(name);
    return true;
}

bool exists(const std::wstring &path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// One sample per way of encoding: a two-byte letter, a quote, a backslash, a newline, a control
// byte and a four-byte emoji. The hyphen after \x80 also ends that escape, which would otherwise
// take the "e" of "end" as a hex digit.
const std::string token = "tok-\xc3\xa9\"\\\n\x01-\xf0\x9f\x98\x80-end";

} // namespace

TEST_CASE(secure_file_round_trip_and_form_on_disk)
{
    // A folder that does not exist yet, with a blank and a non-ASCII letter in its path.
    const std::wstring folder = qvtest::scratchFolder(L"round trip") + L"\\Quorv\u00e1ne\\Quorvane";
    const std::wstring path = folder + L"\\secure_store.json";
    const SecureFile file(toUtf8(path));

    CHECK(!file.read("auth_token").has_value());
    CHECK(file.write("auth_token", token).ok);
    CHECK(file.read("auth_token") == std::optional<std::string>(token));

    // On disk: DPAPI over the whole object, no description, nothing in clear.
    const std::string bytes = readRaw(path);
    CHECK(bytes.find("tok-") == std::string::npos);
    std::string plain;
    // Starts as a value the file must not hold, so the comparison below shows that unprotect
    // really set it.
    std::wstring description = L"?";
    CHECK(unprotect(bytes, plain, description));
    CHECK_EQ(description, std::wstring());
    CHECK_EQ(plain, std::string("{\"auth_token\":\"tok-\xc3\xa9\\\"\\\\\\n\\u0001-\xf0\x9f\x98\x80-end\"}"));
    CHECK(!exists(path + L".tmp"));

    // Other keys stay; the file goes with its last key.
    CHECK(file.write("other", "x").ok);
    CHECK(file.write("auth_token", "second").ok);
    CHECK(file.read("auth_token") == std::optional<std::string>("second"));
    CHECK(file.remove("auth_token").ok);
    CHECK(!file.read("auth_token").has_value());
    CHECK(file.read("other") == std::optional<std::string>("x"));
    CHECK(file.remove("missing").ok);
    CHECK(file.remove("other").ok);
    CHECK(!exists(path));
    // Removing is a success when the key is missing and also, as here, when the whole file is
    // gone.
    CHECK(file.remove("auth_token").ok);

    // A value that is not UTF-8 is refused rather than written into an unreadable file.
    CHECK(!file.write("auth_token", "bad \xff").ok);
    CHECK(!exists(path));
}

TEST_CASE(secure_file_reads_a_file_of_the_same_form)
{
    const std::wstring path = qvtest::scratchFolder(L"same form") + L"\\secure_store.json";
    // Blanks and escapes that write() does not produce must still be read. The pair d83d de00
    // joins to 0x10000 + 0xF400 + 0x200 = U+1F600, which is F0 9F 98 80 in UTF-8.
    writeRaw(path, protect(" { \"auth_token\" : \"a\\u00e9\\\"b\\/c\\ud83d\\ude00\" , \"x\":\"\" } "));
    const SecureFile file(toUtf8(path));
    CHECK(file.read("auth_token") == std::optional<std::string>("a\xc3\xa9\"b/c\xf0\x9f\x98\x80"));
    // An empty text is a stored value, distinct from a missing key.
    CHECK(file.read("x") == std::optional<std::string>(""));
}

// The rows fail at successive stages: unprotecting, parsing, the value's type and its encoding. In
// the last one C3 announces a continuation byte, but 28 is a plain parenthesis.
TEST_CASE(a_damaged_secure_file_is_deleted)
{
    const std::wstring folder = qvtest::scratchFolder(L"damaged");
    const struct {
        const char *label;
        std::string bytes;
    } rows[] = {
        {"empty file", ""},
        {"not protected", "{\"auth_token\":\"in clear\"}"},
        {"protected bytes cut short", protect("{\"auth_token\":\"x\"}").substr(0, 40)},
        {"not JSON", protect("auth_token=x")},
        {"a value that is not text", protect("{\"auth_token\":5}")},
        {"invalid UTF-8", protect("{\"auth_token\":\"\xc3\x28\"}")},
    };
    for (const auto &row : rows) {
        qvtest::Row label(row.label);
        const std::wstring path = folder + L"\\secure_store.json";
        writeRaw(path, row.bytes);
        const SecureFile file(toUtf8(path));
        std::string error;
        CHECK(!file.read("auth_token", &error).has_value());
        // The failed read itself deletes the file; nothing else has touched it since writeRaw.
        CHECK(!exists(path));
        CHECK(!error.empty());
    }
    // A write over a damaged file starts a new one.
    const std::wstring path = folder + L"\\secure_store.json";
    // No read comes first here, so write() has to get past the damage by itself.
    writeRaw(path, "garbage");
    const SecureFile file(toUtf8(path));
    CHECK(file.write("auth_token", "new").ok);
    CHECK(file.read("auth_token") == std::optional<std::string>("new"));
}

TEST_CASE(a_secure_file_that_cannot_be_read_is_kept)
{
    const std::wstring path = qvtest::scratchFolder(L"locked") + L"\\secure_store.json";
    const SecureFile file(toUtf8(path));
    CHECK(file.write("auth_token", "kept").ok);
    // Share mode 0 makes other attempts to open the file fail while this handle lives. The content
    // is intact but unknown to SecureFile, so write and remove must fail rather than replace or
    // delete it.
    HANDLE lock = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    CHECK(lock != INVALID_HANDLE_VALUE);
    std::string error;
    CHECK(!file.read("auth_token", &error).has_value());
    CHECK(!error.empty());
    CHECK(!file.write("other", "x").ok);
    CHECK(!file.remove("auth_token").ok);
    CloseHandle(lock);
    CHECK(file.read("auth_token") == std::optional<std::string>("kept"));
    CHECK(!file.read("other").has_value());
}

TEST_CASE(json_object_of_texts)
{
    using platform::win32::parseStringObject;
    using platform::win32::StringObject;
    // A repeated key keeps its last value. Among the refused rows are a raw tab inside a string, a
    // lone low surrogate as an escape, a surrogate encoded directly (ED A0 80) and an overlong
    // slash (C0 AF).
    const struct {
        const char *text;
        bool ok;
        StringObject object;
    } rows[] = {
        {"{}", true, {}},
        {" \r\n{ }\t", true, {}},
        {"{\"a\":\"1\",\"b\":\"2\"}", true, {{"a", "1"}, {"b", "2"}}},
        {"{\"a\":\"1\",\"a\":\"2\"}", true, {{"a", "2"}}},
        {"{\"\\b\\f\\n\\r\\t\":\"\\u0041\\u00DF\"}", true, {{"\b\f\n\r\t", "A\xc3\x9f"}}},
        {"", false, {}},
        {"{", false, {}},
        {"{\"a\":\"1\",}", false, {}},
        {"{\"a\" \"1\"}", false, {}},
        {"{\"a\":null}", false, {}},
        {"{\"a\":\"tab\there\"}", false, {}},
        {"{\"a\":\"\\x\"}", false, {}},
        {"{\"a\":\"\\u12\"}", false, {}},
        {"{\"a\":\"\\udc00\"}", false, {}},
        {"{\"a\":\"\xed\xa0\x80\"}", false, {}},
        {"{\"a\":\"\xc0\xaf\"}", false, {}},
        {"{\"a\":\"1\"}x", false, {}},
    };
    for (const auto &row : rows) {
        qvtest::Row label(row.text);
        // Filled beforehand to show both outcomes: success replaces the old entries instead of
        // merging with them, and failure leaves them untouched.
        StringObject object = {{"left", "alone"}};
        CHECK_EQ(parseStringObject(row.text, object), row.ok);
        if (row.ok)
            CHECK(object == row.object);
        else
            CHECK(object == (StringObject{{"left", "alone"}}));
    }
}
