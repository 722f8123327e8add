// Ownership, notifications, weak references and the loading pass of components.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/Component.h"

namespace {

// A shared log that every Probe writes to; each test clears it before the steps it checks.
std::vector<std::string> g_events;

class Probe : public kw::TComponent {
 public:
  Probe(kw::TComponent* owner, std::string name) : kw::TComponent(owner) { SetName(std::move(name)); }
  ~Probe() override { g_events.push_back("destroy " + Name()); }
  // Notices about the probe itself are skipped, so the log lists only what it hears about other
  // components.
  void Notification(kw::TComponent* c, kw::TOperation op) override {
    kw::TComponent::Notification(c, op);
    if (c != this) g_events.push_back(Name() + (op == kw::opInsert ? " sees insert " : " sees remove ") + c->Name());
  }
  // This is initialised during construction, so it records whether the owner's loading state was
  // already inherited when the constructor ran.
  bool loading_seen_in_constructor = IsLoading();

 protected:
  void Loaded() override {
    g_events.push_back("loaded " + Name() + (IsLoading() ? " while loading" : ""));
    kw::TComponent::Loaded();
  }
};

TEST(Component, OwnerFreesWhatItOwnsNewestFirstAndTellsTheOthers) {
  g_events.clear();
  {
    auto owner = kw::CreateOwned<Probe>(nullptr, "owner");
    kw::Create<Probe>(owner.get(), "a");
    kw::Create<Probe>(owner.get(), "b");
    EXPECT_EQ(owner->ComponentCount(), 2);
    EXPECT_EQ(owner->FindComponent("B"), owner->Components(1));
    // b's insertion is told to its sibling a before it is told to the owner.
    EXPECT_EQ(g_events, (std::vector<std::string>{"owner sees insert a", "a sees insert b", "owner sees insert b"}));
    g_events.clear();
  }
  // Freeing runs newest first, and each component's removal is told to the others before its
  // destructor runs.
  EXPECT_EQ(g_events, (std::vector<std::string>{"a sees remove b", "owner sees remove b", "destroy b",
                                                "owner sees remove a", "destroy a", "destroy owner"}));
}

TEST(Component, FreeNotificationAndWeakReferencesSeeTheEnd) {
  g_events.clear();
  auto watcher = kw::CreateOwned<Probe>(nullptr, "watcher");
  auto watched = kw::CreateOwned<Probe>(nullptr, "watched");
  // The watcher is not the owner, so only FreeNotification makes it hear the removal; the weak
  // reference reads null afterwards.
  watched->FreeNotification(watcher.get());
  kw::TWeakRef<Probe> ref(watched.get());
  EXPECT_EQ(ref.Get(), watched.get());
  watched.reset();
  EXPECT_EQ(ref.Get(), nullptr);
  EXPECT_EQ(g_events, (std::vector<std::string>{"watcher sees remove watched", "destroy watched"}));
}

TEST(Component, LoadingPassCallsLoadedInCreationOrderThenEndsLoading) {
  g_events.clear();
  auto form = kw::CreateOwned<Probe>(nullptr, "form");
  form->BeginLoading();
  auto* a = kw::Create<Probe>(form.get(), "a");
  auto* b = kw::Create<Probe>(a, "b");  // owned one level deeper
  auto* c = kw::Create<Probe>(form.get(), "c");
  EXPECT_TRUE(a->loading_seen_in_constructor);
  // b is owned by a, not by form, yet it still carries csReading.
  EXPECT_TRUE(b->ComponentState().Contains(kw::csReading));
  g_events.clear();
  form->EndLoading();
  // Loaded runs in creation order while IsLoading is still true, and only afterwards is every
  // state flag cleared.
  EXPECT_EQ(g_events, (std::vector<std::string>{"loaded form while loading", "loaded a while loading",
                                                "loaded b while loading", "loaded c while loading"}));
  for (kw::TComponent* x : {static_cast<kw::TComponent*>(form.get()), static_cast<kw::TComponent*>(a),
                            static_cast<kw::TComponent*>(b), static_cast<kw::TComponent*>(c)})
    EXPECT_TRUE(x->ComponentState().Empty()) << x->Name();
}

TEST(Component, DestroyingIsVisibleToOwnedComponentsAsTheyGo) {
  struct Child : kw::TComponent {
    using kw::TComponent::TComponent;
    bool* destroying_seen = nullptr;
    // The child still reports IsDestroying while its owner is freeing it.
    ~Child() override { *destroying_seen = IsDestroying(); }
  };
  bool seen = false;
  auto owner = kw::CreateOwned<kw::TComponent>(nullptr);
  kw::Create<Child>(owner.get())->destroying_seen = &seen;
  owner.reset();
  EXPECT_TRUE(seen);
}

}  // namespace
