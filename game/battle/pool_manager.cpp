/*
 * Fills every pool with hidden objects at start, lends them out in turn and hides each one when
 * its time is over. The static Activate reaches the running manager through instance and hands
 * over to activate, which notes an expiry time and a shown flag for the slot; update reads both to
 * end the showing. PoolItems, PoolTime and PoolActive share one slot index, so their vectors must
 * keep the same length as MaxInPool says.
 */
#include "game/battle/pool_manager.h"

#include <algorithm>

#include "engine/core/world.h"
#include "game/battle/names.h"
#include "game/shell/diagnostics.h"

engine::Ref<PoolManager> PoolManager::instance;

static_assert(battle::names::pools.size() == PoolManager::kPools, "every pool needs its template name");

std::string_view pool_name_text(PoolName p) {
  auto i = static_cast<std::size_t>(p);
  return i < battle::names::pools.size() ? battle::names::pools[i] : "MAXPOOLS";
}

void PoolManager::start() {
  if (instance && instance.get() != this) {
    D::logx("Cannot have two instances of singleton. Self destruction in 3...");
    // The second manager stays in the scene with empty pools, and instance keeps pointing at the
    // first.
    inert_ = true;
    return;
  }
  instance = this;
  float now = static_cast<float>(this->now());
  for (int i = 0; i < kPools; ++i) {
    // A pool must hold at least one object; a smaller size from the scene is raised to one.
    int n = std::max(1, MaxInPool[static_cast<std::size_t>(i)]);
    MaxInPool[static_cast<std::size_t>(i)] = n;
    auto& items = PoolItems[static_cast<std::size_t>(i)];
    items.assign(static_cast<std::size_t>(n), {});
    PoolTime[static_cast<std::size_t>(i)].assign(static_cast<std::size_t>(n), now);
    PoolActive[static_cast<std::size_t>(i)].assign(static_cast<std::size_t>(n), false);
    NextItem[static_cast<std::size_t>(i)] = 0;
    std::string_view name = pool_name_text(static_cast<PoolName>(i));
    for (int j = 0; j < n; ++j) {
      engine::Ref<engine::Object> o = world().create(name, {0, 0, 0}, {1, 0, 0, 0}, &object());
      // A bare object takes the slot when the template yields none, so the pool keeps its full
      // length.
      if (!o) o = &world().create_object(std::string(name), &object());  // logged by create
      o->set_active(false);
      items[static_cast<std::size_t>(j)] = o;
    }
  }
}

engine::Object* PoolManager::Activate(PoolName nameidx, glm::vec3 pos, glm::quat rot, float duration,
                                      const char* message, int param) {
  PoolManager* pm = instance.get();
  if (pm == nullptr) {
    D::error("PoolManager.Activate: no pool manager in this scene");
    return nullptr;
  }
  return pm->activate(nameidx, pos, rot, duration, message, param);
}

engine::Object* PoolManager::activate(PoolName nameidx, glm::vec3 pos, glm::quat rot, float duration,
                                      const char* message, int param) {
  auto p = static_cast<std::size_t>(nameidx);
  if (p >= static_cast<std::size_t>(kPools) || PoolItems[p].empty()) {
    D::error("PoolManager.Activate: pool {0} is not filled", static_cast<int>(nameidx));
    return nullptr;
  }
  if (UseDebug) D::logx("Activate {0}", pool_name_text(nameidx));
  // Slots go round in order: a pool of 3 hands out 0, 1, 2, then 0 again, whether or not slot 0 is
  // still shown.
  auto slot = static_cast<std::size_t>(NextItem[p]);
  engine::Object* o = PoolItems[p][slot].get();
  if (o == nullptr) return nullptr;
  // Place the object before showing it and sending the message, since either can restart its
  // effect, which must begin at the new place.
  o->transform().set_position(pos);
  o->transform().set_rotation(rot);
  // Overwriting the time gives an object taken over early its full new duration; the old deadline
  // would hide it too soon.
  PoolTime[p][slot] = static_cast<float>(now()) + duration;
  PoolActive[p][slot] = true;
  o->set_active(true);
  if (message != nullptr) o->send(message, param);
  NextItem[p] = NextItem[p] + 1;
  if (NextItem[p] >= MaxInPool[p]) NextItem[p] = 0;
  return o;
}

void PoolManager::update() {
  if (inert_) return;
  float t = static_cast<float>(now());
  for (std::size_t p = 0; p < static_cast<std::size_t>(kPools); ++p) {
    for (std::size_t j = 0; j < PoolItems[p].size(); ++j) {
      // Shown up to and including the frame its time comes; the tolerance absorbs float rounding.
      if (PoolActive[p][j] && t > PoolTime[p][j] + 1e-4f) {
        PoolActive[p][j] = false;
        if (engine::Object* o = PoolItems[p][j].get()) o->set_active(false);
      }
    }
  }
}
