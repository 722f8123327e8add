/*
 * Subclasses the MDI client window of the form that owns the provider, through a scroll-window
 * object, and repaints the provider's frame around a maximized active child. HookClient always
 * unhooks first, so repeated hooking after skin changes keeps a single scroll window.
 * ConnectToClient hooks only outside design time and only while nothing is hooked yet. The shared
 * life_ token lets UpdateMaximizedChild see that this object was destroyed while it pumped
 * messages.
 */
#include "skin/forms/sMDIForm.h"

#include "gui/Application.h"
#include "gui/Form.h"
#include "gui/Menus.h"
#include "skin/core/win32/sCommonData.h"
#include "skin/core/win32/acMDIWnd.h"
#include "skin/forms/sSkinProvider.h"

namespace kw {

TsMDIForm::TsMDIForm(TsSkinProvider* provider) : Provider(provider) {
  Form = provider ? dynamic_cast<TCustomForm*>(provider->Owner()) : nullptr;
  // Forcing the form's window into existence here means that HookClient later finds the form's
  // handles to work with.
  if (Form) Form->HandleNeeded();
}

TsMDIForm::~TsMDIForm() { UnhookClient(); }

void TsMDIForm::ConnectToClient() {
  if (Form && !Form->ComponentState().Contains(csDesigning) && !ScrollWnd) HookClient();
}

void TsMDIForm::HookClient() {
  UnhookClient();
  // Without a skinned provider, a form or a client window, the call ends with the client unhooked.
  if (!Provider || !Provider->SkinData()->Skinned() || !Form || !Form->ClientHandle()) return;
  auto wnd = NewScrollWnd<TacMDIWnd>(Form->ClientHandle(), nullptr, Provider->SkinData()->GetSkinManager(), true);
  wnd->Form = Form;
  wnd->FormSkinData = Provider->SkinData();
  ScrollWnd = std::move(wnd);
}

void TsMDIForm::UnhookClient() {
  // The scroll window frees the skin state it made for itself.
  ScrollWnd.reset();
}

void TsMDIForm::UpdateMaximizedChild() {
  if (!Form || !Provider) return;
  TCustomForm* child = Form->ActiveMDIChild();
  if (child && child->WindowState() == wsMaximized && MainMenuOf(Form)) {
    TsCommonData* state = Provider->SkinData();
    state->BeginUpdate();
    // This object holds the only shared owner of life_, so the weak copy expires as soon as the
    // object is destroyed during ProcessMessages.
    const std::weak_ptr<int> alive = life_;
    if (Application) Application->ProcessMessages();
    // The pending messages may have taken the form, the provider or this object away.
    if (alive.expired()) return;
    state->EndUpdate();
    state->BGChanged = false;
  }
  Provider->RepaintFrame();
}

}  // namespace kw
