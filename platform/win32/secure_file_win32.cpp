/*
 * Keeps named texts in one file, encrypted as a whole by the Windows data protection API. Each
 * call works from the file afresh: load reads, decrypts and parses it into an object, write and
 * remove change that object, and store encrypts it and replaces the file. No content is cached
 * between calls. Decrypted text lives in holders that wipe it on every return path. A file that
 * cannot be opened or read stops a change, while one that cannot be decrypted or parsed is deleted
 * and counts as empty.
 */
#include "platform/secure_file.h"

#include "platform/win32/json_strings.h"
#include "platform/win32/util_win32.h"

#include <windows.h>
#include <wincrypt.h>

#include <algorithm>

namespace platform {

namespace {

using win32::StringObject;

void wipe(std::string &text)
{
    // SecureZeroMemory is not optimised away, as a plain fill just before the text is dropped
    // could be.
    if (!text.empty())
        SecureZeroMemory(text.data(), text.size());
    text.clear();
}

void wipe(StringObject &object)
{
    // Zeroes the values; the keys are merely released, so a key should hold nothing secret.
    for (auto &[key, value] : object)
        wipe(value);
    object.clear();
}

// Wipes in the destructor, so early returns need no cleanup of their own.
struct Wiped {
    std::string text;
    ~Wiped() { wipe(text); }
};

struct WipedObject {
    StringObject object;
    ~WipedObject() { wipe(object); }
};

// The last two differ in what a caller may do next: after damaged the file is gone and a new one
// may be written, after unreadable it may still hold good data and must not be replaced.
enum class Load { missing, loaded, damaged, unreadable };

std::string withError(const std::string &what, DWORD code) { return what + ": " + win32::errorText(code); }

// The file's bytes; false with the reason when it exists but cannot be read.
bool readBytes(const std::wstring &path, std::string &bytes, bool &missing, std::string &error)
{
    missing = false;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) {
            // Missing counts as success with bytes left untouched, so the caller has to check the
            // flag before using them.
            missing = true;
            return true;
        }
        error = withError("the secure file cannot be opened", code);
        return false;
    }
    bytes.clear();
    char buffer[8192];
    bool ok = true;
    for (;;) {
        DWORD read = 0;
        if (!ReadFile(file, buffer, sizeof(buffer), &read, nullptr)) {
            error = withError("the secure file cannot be read", GetLastError());
            ok = false;
            break;
        }
        // A successful read of zero bytes is the end of the file.
        if (read == 0)
            break;
        bytes.append(buffer, read);
    }
    CloseHandle(file);
    return ok;
}

bool unprotect(const std::string &bytes, std::string &plain)
{
    // An empty file is refused here, so load treats it as damaged, not as missing. The upper bound
    // keeps the size within the DWORD that DATA_BLOB holds.
    if (bytes.empty() || bytes.size() > MAXDWORD)
        return false;
    DATA_BLOB in{static_cast<DWORD>(bytes.size()), reinterpret_cast<BYTE *>(const_cast<char *>(bytes.data()))};
    DATA_BLOB out{};
    if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, 0, &out))
        return false;
    plain.assign(reinterpret_cast<const char *>(out.pbData), out.cbData);
    // The API allocates this buffer and leaves it to the caller; it holds the decrypted text, so
    // it is zeroed before LocalFree.
    SecureZeroMemory(out.pbData, out.cbData);
    LocalFree(out.pbData);
    return true;
}

bool protect(const std::string &plain, std::string &bytes, std::string &error)
{
    DATA_BLOB in{static_cast<DWORD>(plain.size()), reinterpret_cast<BYTE *>(const_cast<char *>(plain.data()))};
    DATA_BLOB out{};
    // No description, extra entropy or flags: unprotect passes no entropy either, and the two must
    // match or existing files become undecryptable. Without the machine flag the data is bound to
    // the current user.
    if (!CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, 0, &out)) {
        error = withError("the secure file cannot be protected", GetLastError());
        return false;
    }
    bytes.assign(reinterpret_cast<const char *>(out.pbData), out.cbData);
    LocalFree(out.pbData);
    return true;
}

// The object is filled on loaded and empty otherwise. The error text is set for damaged as well as
// for unreadable, so callers must go by the returned state, not by the text.
Load load(const std::wstring &path, StringObject &object, std::string &error)
{
    object.clear();
    std::string bytes;
    bool missing = false;
    if (!readBytes(path, bytes, missing, error))
        return Load::unreadable;
    if (missing)
        return Load::missing;
    Wiped plain;
    if (unprotect(bytes, plain.text) && win32::parseStringObject(plain.text, object))
        return Load::loaded;
    // A failed parse may have left some values behind.
    wipe(object);
    // Damaged, written by another user, or protected on another computer: it can never be
    // read here again, and left in place it would keep every later read empty.
    if (!DeleteFileW(path.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND) {
        error = withError("a damaged secure file cannot be deleted", GetLastError());
        return Load::unreadable;
    }
    error = "the secure file could not be unprotected or parsed and was deleted";
    return Load::damaged;
}

std::wstring folderOf(const std::wstring &path)
{
    const std::size_t slash = path.find_last_of(L"\\/");
    // A bare file name gives an empty folder, which makeFolder accepts as nothing to create.
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

// Creates the folder and its missing parents; the parts above it that cannot be made (a
// drive root, a share) are left to the final check.
bool makeFolder(const std::wstring &folder, std::string &error)
{
    if (folder.empty())
        return true;
    // For "C:\a\b" this tries "C:" and "C:\a", and the call after the loop makes "C:\a\b". Results
    // are ignored because an existing folder also makes the call fail; the attributes decide.
    // Starting at 1 skips a leading separator.
    for (std::size_t pos = folder.find_first_of(L"\\/", 1); pos != std::wstring::npos;
         pos = folder.find_first_of(L"\\/", pos + 1))
        CreateDirectoryW(folder.substr(0, pos).c_str(), nullptr);
    CreateDirectoryW(folder.c_str(), nullptr);
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        error = withError("the secure file's folder cannot be created", GetLastError());
        return false;
    }
    return true;
}

// Written beside the file and moved over it, so a reader never meets half a file.
bool replaceFile(const std::wstring &path, const std::string &bytes, std::string &error)
{
    if (!makeFolder(folderOf(path), error))
        return false;
    // In the same folder, so the move is a rename within one volume and needs no copying.
    const std::wstring temp = path + L".tmp";
    HANDLE file = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = withError("the secure file cannot be written", GetLastError());
        return false;
    }
    DWORD written = 0;
    // The flush comes before the move, so the new content is on disk before the real name points
    // to it.
    bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
              written == bytes.size() && FlushFileBuffers(file);
    // Taken before CloseHandle, which could change the last error.
    DWORD code = ok ? 0 : GetLastError();
    CloseHandle(file);
    if (ok && !MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        ok = false;
        code = GetLastError();
    }
    if (!ok) {
        DeleteFileW(temp.c_str());
        // A failure that left no error code, such as a short write, is reported as a write fault.
        error = withError("the secure file cannot be written", code ? code : ERROR_WRITE_FAULT);
    }
    return ok;
}

bool store(const std::wstring &path, const StringObject &object, std::string &error)
{
    Wiped plain;
    if (!win32::writeStringObject(object, plain.text)) {
        error = "a key or value is not valid UTF-8";
        return false;
    }
    std::string bytes;
    // Encryption comes first, so if it fails the existing file has not been touched.
    return protect(plain.text, bytes, error) && replaceFile(path, bytes, error);
}

SecureFileResult failed(std::string error) { return SecureFileResult{false, std::move(error)}; }

} // namespace

SecureFile::SecureFile(std::string path) : path_(std::move(path)) {}

// An empty result has several causes; the error text tells them apart. It stays empty when the
// file or the key is missing, and gives the reason when the path, the file or its content is bad.
// Despite being const, a read can delete a damaged file.
std::optional<std::string> SecureFile::read(const std::string &key, std::string *error) const
{
    const std::wstring path = win32::toWide(path_);
    std::string why = path.empty() ? "the secure file's path is not valid UTF-8" : std::string();
    WipedObject object;
    std::optional<std::string> value;
    if (!path.empty() && load(path, object.object, why) == Load::loaded) {
        if (const std::string *found = win32::findValue(object.object, key))
            value = *found;
    }
    if (error)
        *error = why;
    return value;
}

SecureFileResult SecureFile::write(const std::string &key, const std::string &value) const
{
    const std::wstring path = win32::toWide(path_);
    if (path.empty())
        return failed("the secure file's path is not valid UTF-8");
    std::string error;
    WipedObject object;
    // Only unreadable stops the write. Missing and damaged both go on with an empty object, so the
    // new file then holds just this key.
    if (load(path, object.object, error) == Load::unreadable)
        return failed(error);
    win32::setValue(object.object, key, value);
    // Drops the message a damaged file left, which is no failure of this write.
    error.clear();
    if (!store(path, object.object, error))
        return failed(error);
    return {};
}

SecureFileResult SecureFile::remove(const std::string &key) const
{
    const std::wstring path = win32::toWide(path_);
    if (path.empty())
        return failed("the secure file's path is not valid UTF-8");
    std::string error;
    WipedObject object;
    const Load state = load(path, object.object, error);
    if (state == Load::unreadable)
        return failed(error);
    // Removing what is not there succeeds without rewriting the file; that covers a missing file,
    // a damaged one just deleted, and an absent key.
    if (state != Load::loaded || !win32::removeValue(object.object, key))
        return {};
    error.clear();
    // With the last key gone the file itself is deleted, so the next load reports missing. A file
    // already deleted by someone else counts as success.
    if (object.object.empty()) {
        if (!DeleteFileW(path.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND)
            return failed(withError("the secure file cannot be deleted", GetLastError()));
        return {};
    }
    if (!store(path, object.object, error))
        return failed(error);
    return {};
}

} // namespace platform
