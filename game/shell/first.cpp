/*
 * Carries the run from boot to the menu. The instance that finds the singleton pointer free claims
 * it, keys the store and sets nexttimel; a duplicate goes inert. Until that time has passed update
 * does nothing. The first frame after it runs Gen::Startup, asks for the menu and goes on to
 * Gen::PerFrame, which later frames reach directly.
 */
#include "game/shell/first.h"

#include <chrono>

#include "engine/audio/audio_system.h"
#include "engine/core/world.h"
#include "game/battle/gen.h"
#include "game/shell/diagnostics.h"
#include "game/shell/names.h"
#include "game/shell/secured_store.h"
#include "game/shell/settings_page.h"

First* First::instance = nullptr;

First::~First() {
  if (instance == this) instance = nullptr;
}

void First::on_destroy() {
  // Clears the pointer only if it is its own, so that a duplicate going away does not blank the
  // live instance.
  if (instance == this) instance = nullptr;
}

std::string First::FormatDate(const std::tm& t) {
  char buf[32];
  std::strftime(buf, sizeof buf, "%d/%m/%Y", &t);
  return buf;
}

std::string First::FormatTime(const std::tm& t) {
  char buf[32];
  std::strftime(buf, sizeof buf, "%I:%M:%S", &t);
  return buf;
}

void First::SetKey() { Vaultrix::SetSecretKey(Vaultrix::ConfiguredSecret()); }

void First::start() {
  if (instance != nullptr && instance != this) {
    inert_ = true;
    D::logx("Cannot have two instances of singleton. Self destruction in 3...");
    return;
  }
  instance = this;

  std::time_t now_c = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&now_c, &local);
  D::logx("Game Started at {0} at {1} {2}", FormatDate(local), FormatTime(local), world().data_dir().string());

  world().set_target_frame_rate(k_frame_rate);
  SetKey();
  nexttimel = now() + k_boot_seconds;
  if (engine::AudioSystem* a = engine::audio(world())) a->set_master_volume(k_boot_volume);
  shell::settings::apply(world());
  object().set_survives_load(true);
}

void First::update() {
  if (inert_ || now() <= nexttimel) return;
  if (!done) {
    // Set before the load is requested, so Startup and the load happen once however many frames
    // follow.
    done = true;
    Gen::Startup();
    const engine::Screen& s = world().screen();
    D::logx("Resoloution = {0} x {1}", s.width, s.height);
    world().load_scene(shell::names::menuscene);
  }
  Gen::PerFrame();
}
