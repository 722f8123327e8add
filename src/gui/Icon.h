#pragma once
// TIcon: an icon handle the object owns (destroyed with it), drawn with DrawIconEx.
#include <windows.h>

#include <string>

#include "gui/GdiHandle.h"
#include "gui/Graphic.h"

namespace kw {

class TIcon : public TGraphic {
 public:
  void Assign(const TPersistent& source) override;

  HICON Handle() const { return handle_.Get(); }
  // Takes ownership of `icon` (the old one is destroyed).
  void SetHandle(HICON icon);
  // Gives up ownership: the caller destroys the returned icon.
  HICON ReleaseHandle();

  bool Empty() const override { return !handle_.Get(); }
  int Width() const override;
  int Height() const override;
  void Draw(TCanvas* canvas, const RECT& rect) override;

  // An .ico file's bytes; the size closest to the system's large icon.
  void LoadFromStream(TStream& stream) override;
  void LoadFromResourceName(HINSTANCE instance, const std::string& name);
  // The bytes of an .ico file; the size closest to the system's large icon.
  void LoadFromBytes(const void* data, size_t size);

 private:
  SIZE Size() const;
  TIconHandle handle_;
};

}  // namespace kw
