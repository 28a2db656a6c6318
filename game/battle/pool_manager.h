// PoolManager: fixed pools of effects (explosions, flak, bullets, flashes, shells) made when the
// battle starts and handed out in turn, so a busy battle creates and destroys nothing.
#pragma once

#include <array>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <string_view>
#include <vector>

#include "engine/core/behaviour.h"

enum class PoolName : int {
  ChargeExplosion = 0,
  Flak = 1,
  Bullet = 2,
  Flash = 3,
  Shell = 4,
  ShipExplosion = 5,
  MAXPOOLS = 6,
};

// The template of each pool is named like its value.
std::string_view pool_name_text(PoolName p);

class PoolManager final : public engine::Behaviour {
 public:
  static constexpr int kPools = static_cast<int>(PoolName::MAXPOOLS);

  static engine::Ref<PoolManager> instance;

  bool UseDebug = false;
  std::array<int, kPools> MaxInPool{1, 1, 1, 1, 1, 1};  // set by the scene
  std::array<int, kPools> NextItem{};
  std::array<std::vector<engine::Ref<engine::Object>>, kPools> PoolItems;
  std::array<std::vector<float>, kPools> PoolTime;
  std::array<std::vector<bool>, kPools> PoolActive;

  void start() override;
  void update() override;

  // Shows the next object of the pool at pos for `duration` game seconds and, when message is not
  // null, sends it the message with param. The oldest object is taken over when all are shown.
  static engine::Object* Activate(PoolName nameidx, glm::vec3 pos, glm::quat rot, float duration,
                                  const char* message, int param);

 private:
  engine::Object* activate(PoolName nameidx, glm::vec3 pos, glm::quat rot, float duration, const char* message,
                           int param);
  bool inert_ = false;
};
