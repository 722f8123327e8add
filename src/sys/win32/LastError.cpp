/*
 * Reads and sets the thread's own Win32 last error directly, and takes message text from the
 * system.
 */
#include "sys/LastError.h"

#include <windows.h>

namespace kw::sys {

std::uint32_t LastError() { return ::GetLastError(); }
void SetLastError(std::uint32_t code) { ::SetLastError(code); }

std::string SysErrorMessage(std::uint32_t code) {
  char text[512] = {};
  const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                                 sizeof text, nullptr);
  // n excludes the terminator. Trailing spaces, CR LF and periods are cut, so "Access is
  // denied.\r\n" becomes "Access is denied". A code with no text gives "System error N".
  std::string message(text, n);
  while (!message.empty() && (static_cast<unsigned char>(message.back()) <= ' ' || message.back() == '.'))
    message.pop_back();
  return message.empty() ? "System error " + std::to_string(code) : message;
}

}  // namespace kw::sys
