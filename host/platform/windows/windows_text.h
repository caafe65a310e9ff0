// Text between the program's UTF-8 and the Windows API's UTF-16, and the last error as text.
// Win32 only.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace tw::host::platform {

inline std::wstring widen(std::string_view text) {
  // A zero length is an error to the conversion call, so empty text is answered here.
  if (text.empty()) return {};
  // The first pass only measures and the second writes. Passing the length explicitly keeps
  // embedded NULs and adds no terminator to the count: the two bytes of "é" give n = 1.
  const int n =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

// Unpaired surrogates become U+FFFD.
inline std::string narrow(std::wstring_view text) {
  if (text.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr,
                                    0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n,
                      nullptr, nullptr);
  return out;
}

// The system allocates the message buffer, so it is released with LocalFree once the text is
// copied. A code without a message becomes "erro " and its number.
inline std::string errorText(DWORD code) {
  wchar_t* buffer = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string text =
      length ? narrow(std::wstring_view(buffer, length)) : "erro " + std::to_string(code);
  if (buffer) LocalFree(buffer);
  // System messages usually end in a line break, which would split a log line or a longer message.
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
    text.pop_back();
  }
  return text;
}

// Reads the calling thread's last error, so call it before another API call can replace that
// value.
inline std::string lastErrorText() {
  return errorText(GetLastError());
}

}  // namespace tw::host::platform
