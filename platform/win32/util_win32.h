#pragma once
// Small helpers the Windows implementation shares: UTF-8 <-> UTF-16 and the one
// personalisation value that both the colour scheme and the title bar read.
#include <windows.h>

#include <string>

namespace platform::win32 {

// Strict conversions: text that is not valid UTF-8 (or UTF-16) gives an empty result.
std::wstring toWide(const std::string &utf8);
std::string toUtf8(const wchar_t *text, std::size_t length);
inline std::string toUtf8(const std::wstring &text) { return toUtf8(text.data(), text.size()); }

// The system's text for a Windows error code, without the trailing line break.
std::string errorText(DWORD code);

// HKCU\Software\Microsoft\Windows\CurrentVersion\Themes\Personalize, AppsUseLightTheme:
// false when the value cannot be read as a DWORD.
bool readAppsUseLightTheme(DWORD &value);

} // namespace platform::win32
