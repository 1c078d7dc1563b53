// The program file's resources as Windows reads them: the version block, icon 101 and the
// manifest. windres compiles the same script into this test program.
#include "check.h"

#include <windows.h>

#include <cstring>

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

    HMODULE self = GetModuleHandleW(nullptr);
    CHECK(FindResourceW(self, MAKEINTRESOURCEW(101), RT_GROUP_ICON) != nullptr);
    CHECK(LoadIconW(self, MAKEINTRESOURCEW(101)) != nullptr);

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
