// Downloads an address into memory through the system's URL monikers (the blocking-stream bind),
// and keeps the HTTP status the server answered with: the system hands over an error page
// ("404 Not Found") as if it were the document, so the status is what tells them apart.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

namespace kw {

struct TUrlDownload {
  // The bind's own result: S_OK when the transfer ran to its end, whatever the server said.
  HRESULT Result = E_FAIL;
  // The HTTP status of the answer; 0 when no server answered.
  DWORD HttpStatus = 0;
  std::string Body;

  // The document itself arrived: a complete transfer with a 2xx status.
  bool Ok() const { return Result == S_OK && HttpStatus >= 200 && HttpStatus < 300; }
};

// Fetches url, always from the server (never the URL cache), blocking the calling thread until the
// answer is complete or fails. An answer longer than maxBytes is cut off there and reported as
// failed (E_OUTOFMEMORY), so a misbehaving server cannot fill the memory. COM must be initialised
// on the calling thread.
TUrlDownload DownloadUrl(const std::string& url, std::size_t maxBytes);

}  // namespace kw
