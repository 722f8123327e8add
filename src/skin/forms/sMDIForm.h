// The MDI support of a skinned MDI parent form: the form's MDI client window is subclassed so
// that the MDI area and its scroll bars are painted from the form's skin, and the provider's
// frame is refreshed when the active child is maximized.
#pragma once

#include <memory>

#include "base/Object.h"

namespace kw {

class TCustomForm;
class TacScrollWnd;
class TsSkinProvider;

class TsMDIForm : public TPersistent {
 public:
  explicit TsMDIForm(TsSkinProvider* provider);
  ~TsMDIForm() override;

  TCustomForm* Form = nullptr;
  std::unique_ptr<TacScrollWnd> ScrollWnd;
  TsSkinProvider* Provider;

  // Hooks the client window unless it is hooked already.
  void ConnectToClient();
  // Hooks the client window anew while the provider is skinned; else unhooks it.
  void HookClient();
  void UnhookClient();
  // With a maximized active child and a menu bar: lets pending paints pass without the skin,
  // then repaints the frame.
  void UpdateMaximizedChild();

 private:
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

}  // namespace kw
