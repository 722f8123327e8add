#pragma once
// A press and release of a skinned form's caption button where the window shows it now, as the
// window's own non-client mouse messages with the cursor over the button.
#include <windows.h>

#include "skin/forms/sSkinProvider.h"
#include "support/Screenshot.h"

namespace kwtest {

inline void ClickCaptionButton(kw::TsSkinProvider* provider, HWND form, int hitCode) {
  const RECT r = provider->ButtonOf(hitCode)->Rect;
  RECT window;
  GetWindowRect(form, &window);
  const POINT s{window.left + (r.left + r.right) / 2, window.top + (r.top + r.bottom) / 2};
  SetCursorPos(s.x, s.y);
  PostMessageA(form, WM_NCLBUTTONDOWN, hitCode, MAKELPARAM(s.x, s.y));
  PumpMessages(80);
  PostMessageA(form, WM_NCLBUTTONUP, hitCode, MAKELPARAM(s.x, s.y));
}

}  // namespace kwtest
