/*
 * Holds one HICON and replaces it by loading an .ico byte image, a stream or a resource. Whichever
 * way the icon is replaced, the change goes through SetHandle, which does nothing for the handle
 * already held and otherwise raises Changed once. The size is read afresh from the icon's mask
 * bitmap on every Width or Height call, and Draw stretches the icon over the given rectangle.
 */
#include "gui/Icon.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "base/Exceptions.h"
#include "gui/Canvas.h"

namespace kw {

void TIcon::Assign(const TPersistent& source) {
  auto* other = dynamic_cast<const TIcon*>(&source);
  // Another TIcon is duplicated with CopyIcon, so the two objects never share one handle; an empty
  // source empties this one, and any other graphic goes to the base class.
  if (!other) return TGraphic::Assign(source);
  SetHandle(other->Empty() ? nullptr : CopyIcon(other->Handle()));
}

void TIcon::SetHandle(HICON icon) {
  // Handing back the icon already held neither resets the holder nor raises Changed.
  if (icon == handle_.Get()) return;
  handle_.Reset(icon);
  Changed();
}

HICON TIcon::ReleaseHandle() {
  // The holder is left empty, so Empty turns true; Changed fires even when no icon was held.
  HICON icon = handle_.Release();
  Changed();
  return icon;
}

SIZE TIcon::Size() const {
  ICONINFO info{};
  // GetIconInfo hands back its own copies of the icon's bitmaps, which the deletes below free.
  if (!handle_.Get() || !GetIconInfo(handle_.Get(), &info)) return {0, 0};
  BITMAP bm{};
  GetObjectA(info.hbmMask, sizeof bm, &bm);
  // An icon without a colour bitmap keeps its AND and XOR masks stacked in one bitmap twice as
  // tall, so a 32x64 mask gives 32x32.
  SIZE size{bm.bmWidth, info.hbmColor ? bm.bmHeight : bm.bmHeight / 2};
  if (info.hbmColor) DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  return size;
}

int TIcon::Width() const { return Size().cx; }
int TIcon::Height() const { return Size().cy; }

void TIcon::Draw(TCanvas* canvas, const RECT& rect) {
  if (Empty()) return;
  DrawIconEx(canvas->Handle(), rect.left, rect.top, handle_.Get(), rect.right - rect.left, rect.bottom - rect.top, 0,
             nullptr, DI_NORMAL);
}

void TIcon::LoadFromStream(TStream& stream) {
  const std::vector<std::uint8_t> bytes = ReadRest(stream);
  LoadFromBytes(bytes.data(), bytes.size());
}

void TIcon::LoadFromResourceName(HINSTANCE instance, const std::string& name) {
  auto icon = static_cast<HICON>(LoadImageA(instance, name.c_str(), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
  if (!icon) throw EInvalidGraphic("Icon resource not found: " + name);
  SetHandle(icon);
}

void TIcon::LoadFromBytes(const void* data, size_t size) {
  // ICONDIR (6 bytes) then 16-byte entries: width, height, colours, reserved, planes, bit count,
  // bytes in resource, offset of the image.
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  auto u16 = [&](size_t at) { return static_cast<unsigned>(bytes[at] | bytes[at + 1] << 8); };
  auto u32 = [&](size_t at) { return static_cast<std::uint32_t>(u16(at) | u16(at + 2) << 16); };
  // Reserved word 0, type 1 and at least one entry, or the data is refused.
  if (size < 6 || u16(0) != 0 || u16(2) != 1 || u16(4) == 0) throw EInvalidGraphic("Invalid icon data");
  const unsigned count = u16(4);
  // Every directory entry must lie inside the data: 3 entries need 6 + 48 = 54 bytes.
  if (6 + 16ull * count > size) throw EInvalidGraphic("Invalid icon data");
  // The entry closest to the system's large icon size.
  const int want = GetSystemMetrics(SM_CXICON);
  unsigned best = 0;
  int bestDistance = 1 << 30;
  for (unsigned i = 0; i < count; ++i) {
    // A width byte of 0 stands for 256 pixels.
    const int w = bytes[6 + 16 * i] ? bytes[6 + 16 * i] : 256;
    const int distance = w > want ? w - want : want - w;
    // Strict less-than keeps the earlier entry on a tie: with want 32 and entries of 16 and 48,
    // both 16 away, the 16-pixel one wins.
    if (distance < bestDistance) best = i, bestDistance = distance;
  }
  const size_t entry = 6 + 16 * best;
  const std::uint32_t length = u32(entry + 8), offset = u32(entry + 12);
  // Checking offset first lets size - offset be taken without wrapping below zero.
  if (offset > size || length > size - offset || length < 40) throw EInvalidGraphic("Invalid icon data");
  // A writable copy of the image, since the create call takes a non-const pointer.
  std::vector<BYTE> image(bytes + offset, bytes + offset + length);
  HICON icon = CreateIconFromResourceEx(image.data(), length, TRUE, 0x00030000, 0, 0, LR_DEFAULTCOLOR);
  if (!icon) throw EInvalidGraphic("Invalid icon data");
  SetHandle(icon);
}

}  // namespace kw
