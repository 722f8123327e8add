/*
 * Keeps the list of controls linked to an action and forwards execute, update and change notices
 * to them, answering false when no handler is set.
 */
#include "gui/BasicAction.h"

#include <algorithm>

#include "gui/Control.h"

namespace kw {

TBasicAction::~TBasicAction() {
  // Walks a copy, so a client that unregisters while being told does not disturb the loop.
  for (TControl* client : std::vector<TControl*>(clients_)) client->SetAction(nullptr);
}

bool TBasicAction::Execute() {
  if (!OnExecute) return false;
  OnExecute(this);
  return true;
}

bool TBasicAction::Update() {
  if (!OnUpdate) return false;
  OnUpdate(this);
  return true;
}

void TBasicAction::RegisterChanges(TControl* client) {
  if (std::find(clients_.begin(), clients_.end(), client) == clients_.end()) clients_.push_back(client);
}

void TBasicAction::UnRegisterChanges(TControl* client) { std::erase(clients_, client); }

void TBasicAction::Change() {
  for (TControl* client : std::vector<TControl*>(clients_)) client->ActionChange(this, false);
}

}  // namespace kw
