#include "app/BannerLoader.h"

#include <objbase.h>
#include <shellapi.h>

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "app/UrlDownload.h"
#include "base/FileUtils.h"
#include "base/StringList.h"
#include "gui/JpegImage.h"
#include "sys/File.h"

#ifndef KW_BANNER_SERVER
#error "KW_BANNER_SERVER (the banner server's root address) comes from the build"
#endif

namespace kw {

TShellOpen BannerShellOpen;

namespace {

constexpr const char* kDescriptionFile = "banner.txt";
constexpr const char* kDescriptionPath = "prod_banner.php";
// Far above what a banner needs; a server that sends more is not sending a banner.
constexpr std::size_t kMaxDescriptionBytes = 64 * 1024;
constexpr std::size_t kMaxPictureBytes = 16 * 1024 * 1024;
constexpr int kMaxPictureSide = 4096;

// The root without its trailing "/": the paths are joined to it with one.
std::string_view TrimRoot(std::string_view root) {
  while (!root.empty() && root.back() == '/') root.remove_suffix(1);
  return root;
}

// COM for the URL monikers, on the loader's own thread.
class TComApartment {
 public:
  TComApartment() : ok_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
  ~TComApartment() {
    if (ok_) CoUninitialize();
  }
  TComApartment(const TComApartment&) = delete;
  TComApartment& operator=(const TComApartment&) = delete;
  bool Ok() const { return ok_; }

 private:
  bool ok_;
};

std::uint16_t BigEndian16(const std::string& bytes, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[at]) << 8 | static_cast<std::uint8_t>(bytes[at + 1]));
}

// The picture size in a JPEG's frame header, found by walking the marker segments from the start
// of the image as the decoder does. False when the data ends or breaks before a frame header.
bool JpegFrameSize(const std::string& bytes, int& width, int& height) {
  if (bytes.size() < 4 || static_cast<std::uint8_t>(bytes[0]) != 0xFF || static_cast<std::uint8_t>(bytes[1]) != 0xD8)
    return false;
  std::size_t at = 2;
  for (;;) {
    if (at >= bytes.size() || static_cast<std::uint8_t>(bytes[at]) != 0xFF) return false;
    while (at < bytes.size() && static_cast<std::uint8_t>(bytes[at]) == 0xFF) ++at;  // fill bytes
    if (at >= bytes.size()) return false;
    const std::uint8_t marker = static_cast<std::uint8_t>(bytes[at++]);
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no segment follows
    if (marker == 0xD9 || marker == 0xDA) return false;                   // image ends, or data before a frame
    if (at + 2 > bytes.size()) return false;
    const std::size_t length = BigEndian16(bytes, at);
    if (length < 2 || at + length > bytes.size()) return false;
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      if (length < 7) return false;
      height = BigEndian16(bytes, at + 3);
      width = BigEndian16(bytes, at + 5);
      return true;
    }
    at += length;
  }
}

// The downloaded picture, or nullptr when it is not a JPEG the program shows: broken, truncated,
// empty, or larger than kMaxPictureSide either way (checked before any pixel memory is taken).
std::shared_ptr<TJPEGImage> DecodePicture(const std::string& bytes) {
  int width = 0, height = 0;
  if (!JpegFrameSize(bytes, width, height)) return nullptr;
  if (width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide) return nullptr;
  auto picture = std::make_shared<TJPEGImage>();
  try {
    picture->LoadFromBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  } catch (const EInvalidGraphic&) {
    return nullptr;
  }
  return picture;
}

bool SameFileContents(const std::string& fileName, const std::string& contents) {
  sys::OsFile file;
  if (!file.Open(fileName, sys::FileAccess::Read, sys::FileShare::Read)) return false;
  if (file.Size() != static_cast<std::int64_t>(contents.size())) return false;
  std::string existing(contents.size(), '\0');
  std::uint32_t done = 0;
  for (std::size_t at = 0; at < existing.size(); at += done) {
    if (!file.Read(existing.data() + at, static_cast<std::uint32_t>(existing.size() - at), done) || done == 0)
      return false;
  }
  return existing == contents;
}

// Writes contents to fileName unless the file already holds exactly that. A new version is
// written beside it and then moved over it, so the file is always either the old or the new one.
void ReplaceFileIfChanged(const std::string& fileName, const std::string& contents) {
  if (SameFileContents(fileName, contents)) return;
  const std::string temporary = fileName + ".new";
  HANDLE file = CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  const bool complete = WriteFile(file, contents.data(), static_cast<DWORD>(contents.size()), &written, nullptr) &&
                        written == contents.size() && FlushFileBuffers(file);
  CloseHandle(file);
  if (!complete ||
      !MoveFileExA(temporary.c_str(), fileName.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    ::DeleteFileA(temporary.c_str());
}

}  // namespace

TBannerSource ProgramBannerSource() { return {KW_BANNER_SERVER, ExtractFilePath(ApplicationExeName())}; }

std::string BannerHomePage(const std::string& serverRoot) { return std::string(TrimRoot(serverRoot)) + "/"; }

void TBannerSlot::Close() {
  closed_.store(true);
  show_ = nullptr;  // lets go of the window
}

void TBannerSlot::Show(TGraphic& picture) {
  if (!closed_.load() && show_) show_(picture);
}

bool StartBannerLoader(const std::shared_ptr<TBannerSlot>& slot, const TBannerSource& source) {
  if (slot->Closed() || !slot->TryClaim()) return false;
  try {
    TThread::StartFreeOnTerminate<TBannerLoader>(slot, source);
    return true;
  } catch (...) {
    slot->Release();  // no thread: the next tick tries again
    return false;
  }
}

TBannerLoader::TBannerLoader(std::shared_ptr<TBannerSlot> slot, TBannerSource source)
    : slot_(std::move(slot)), source_(std::move(source)) {}

TBannerLoader::~TBannerLoader() = default;

void TBannerLoader::Execute() {
  try {
    Refresh();
  } catch (...) {
    // A failed refresh leaves the banner as it was; the next tick tries again.
  }
  slot_->Release();
}

void TBannerLoader::Refresh() {
  const TComApartment com;
  if (!com.Ok()) return;
  const std::string root(TrimRoot(source_.ServerRoot));
  const std::string textFile = source_.Folder + kDescriptionFile;

  const TUrlDownload description = DownloadUrl(root + "/" + kDescriptionPath, kMaxDescriptionBytes);
  if (!description.Ok()) return;
  ReplaceFileIfChanged(textFile, description.Body);
  TStringList lines;
  lines.SetText(description.Body);
  // The first line is the picture's path below the server's root; a leading "/" is kept as sent.
  if (lines.Count() == 0 || lines[0].empty() || slot_->Closed()) return;

  const TUrlDownload image = DownloadUrl(root + "/" + lines[0], kMaxPictureBytes);
  if (!image.Ok()) return;
  std::shared_ptr<TJPEGImage> picture = DecodePicture(image.Body);
  if (!picture) return;
  ReplaceFileIfChanged(ChangeFileExt(textFile, ".jpg"), image.Body);
  // Queued without an owner thread: this thread frees itself on return, which would drop the
  // calls it queued under its own name before the GUI thread ran them.
  TThread::Queue(nullptr, [slot = slot_, picture] { slot->Show(*picture); });
}

void OpenBannerHomePage(HWND owner, const std::string& serverRoot) {
  const std::string address = BannerHomePage(serverRoot);
  if (BannerShellOpen) {
    BannerShellOpen(owner, "open", address, SW_SHOW);
    return;
  }
  ShellExecuteA(owner, "open", address.c_str(), nullptr, nullptr, SW_SHOW);
}

}  // namespace kw
