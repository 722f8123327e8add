/*
 * Shared TGraphic behaviour: LoadFromFile and SaveToFile wrap a TFileStream around the virtual
 * stream methods, and a change of transparency fires OnChange.
 */
#include "gui/Graphic.h"

namespace kw {

void TGraphic::SetTransparent(bool transparent) {
  if (transparent == transparent_) return;
  transparent_ = transparent;
  Changed();
}

void TGraphic::Changed() { Fire(OnChange, this); }

void TGraphic::SaveToStream(TStream&) { throw EInvalidGraphic("Cannot save a " + ClassName()); }

void TGraphic::LoadFromFile(const std::string& fileName) {
  TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(stream);
}

void TGraphic::SaveToFile(const std::string& fileName) {
  TFileStream stream(fileName, fmCreate);
  SaveToStream(stream);
}

std::vector<std::uint8_t> TGraphic::ReadRest(TStream& stream) {
  const std::int64_t rest = stream.Size() - stream.Position();
  // Rejects a position past the end and anything over 256 MiB, so a corrupt size cannot ask for a
  // huge buffer; size 1000 at position 200 reads 800 bytes.
  if (rest < 0 || rest > 256 * 1024 * 1024) throw EInvalidGraphic("Picture data too large");
  std::vector<std::uint8_t> bytes(static_cast<size_t>(rest));
  if (!bytes.empty()) stream.ReadBuffer(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  return bytes;
}

}  // namespace kw
