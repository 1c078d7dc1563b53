// The program file's resources as Windows reads them: the version block, icon 101 and the
// manifest. windres compiles the same script into this test program.
#include "check.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

std::wstring versionText(const std::vector<unsigned char> &block, const wchar_t *name)
{
    struct Translation {
        WORD language, codePage;
    } *translation = nullptr;
    UINT size = 0;
    if (!VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void **>(&translation), &size) ||
        size < sizeof(Translation))
        return L"(no translation)";
    wchar_t path[128];
    swprintf(path, 128, L"\\StringFileInfo\\%04x%04x\\%ls", translation->language, translation->codePage, name);
    wchar_t *value = nullptr;
    if (!VerQueryValueW(block.data(), path, reinterpret_cast<void **>(&value), &size))
        return L"(missing)";
    return value;
}

} // namespace

TEST_CASE(version_block_icon_and_manifest)
{
    const std::wstring file = qvtest::selfPath();
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &ignored);
    CHECK(size > 0);
    std::vector<unsigned char> block(size);
    CHECK(GetFileVersionInfoW(file.c_str(), 0, size, block.data()));

    // US English, Windows Latin-1: the one translation, and the text block under its name.
    struct Translation {
        WORD language, codePage;
    } *translation = nullptr;
    UINT translationSize = 0;
    CHECK(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void **>(&translation),
                         &translationSize));
    CHECK_EQ(translationSize, UINT(sizeof(Translation)));
    if (translation) {
        CHECK_EQ(translation->language, WORD(0x409));
        CHECK_EQ(translation->codePage, WORD(1252));
    }
    wchar_t *company = nullptr;
    UINT companySize = 0;
    CHECK(VerQueryValueW(block.data(), L"\\StringFileInfo\\040904E4\\CompanyName", reinterpret_cast<void **>(&company),
                         &companySize));

    VS_FIXEDFILEINFO *fixed = nullptr;
    UINT length = 0;
    CHECK(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void **>(&fixed), &length));
    if (fixed) {
        CHECK_EQ(fixed->dwFileVersionMS, DWORD((1u << 16) | 8u));
        CHECK_EQ(fixed->dwFileVersionLS, DWORD((0u << 16) | 11u));
        CHECK_EQ(fixed->dwProductVersionMS, DWORD((1u << 16) | 8u));
        CHECK_EQ(fixed->dwProductVersionLS, DWORD((0u << 16) | 11u));
        CHECK_EQ(fixed->dwFileType, DWORD(VFT_APP));
    }
    const struct {
        const wchar_t *name;
        const wchar_t *value;
    } rows[] = {
        {L"CompanyName", L"Quorvane"},      {L"ProductName", L"Quorvane"},
        {L"FileDescription", L"Quorvane"},  {L"InternalName", L"Quorvane"},
        {L"OriginalFilename", L"Quorvane.exe"}, {L"FileVersion", L"1.8.0+11"},
        {L"ProductVersion", L"1.8.0+11"},
    };
    for (const auto &row : rows) {
        qvtest::Row label(qvtest::show(std::wstring(row.name)));
        CHECK_EQ(versionText(block, row.name), std::wstring(row.value));
    }

    // The icon by its number and by the name Qt's window class loads, each with every size.
    HMODULE self = GetModuleHandleW(nullptr);
    const wchar_t *const names[] = {MAKEINTRESOURCEW(101), L"IDI_ICON1"};
    for (const wchar_t *name : names) {
        qvtest::Row label(IS_INTRESOURCE(name) ? std::string("101") : std::string("IDI_ICON1"));
        HRSRC group = FindResourceW(self, name, RT_GROUP_ICON);
        CHECK(group != nullptr);
        CHECK(LoadIconW(self, name) != nullptr);
        if (!group)
            continue;
        // The group's header (reserved, type, count) and then 14-byte entries whose first byte is
        // the width (0 for 256).
        const auto *bytes = static_cast<const unsigned char *>(LockResource(LoadResource(self, group)));
        const DWORD length = SizeofResource(self, group);
        std::vector<int> widths;
        const unsigned count = length >= 6 ? unsigned(bytes[4] | (bytes[5] << 8)) : 0;
        for (unsigned i = 0; i < count && 6 + 14 * (i + 1) <= length; ++i)
            widths.push_back(bytes[6 + 14 * i] ? bytes[6 + 14 * i] : 256);
        std::sort(widths.begin(), widths.end());
        CHECK(widths == (std::vector<int>{16, 24, 32, 48, 64, 128, 256}));
    }

    HRSRC manifest = FindResourceW(self, MAKEINTRESOURCEW(1), RT_MANIFEST);
    CHECK(manifest != nullptr);
    if (!manifest)
        return;
    const char *text = static_cast<const char *>(LockResource(LoadResource(self, manifest)));
    const std::string xml(text, SizeofResource(self, manifest));
    for (const char *part : {"level=\"asInvoker\"", "uiAccess=\"false\"", ">PerMonitorV2<",
                             "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"}) {
        qvtest::Row label(part);
        CHECK(xml.find(part) != std::string::npos);
    }
}
