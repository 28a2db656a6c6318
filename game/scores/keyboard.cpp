/*
 * Links key names, typed characters and the movement of the 3D keys. The lookups turn an object
 * name into its table row and a physical key into an object name; the screen chains them so that
 * both kinds of input reach the same row. HighScoreKey only animates the press, on game time.
 */
#include "game/scores/keyboard.h"

#include "engine/core/world.h"
#include "game/scores/names.h"

// The result points into the constant table, so it stays valid for the whole run.
const key_struct* find_key(std::string_view name) {
  for (const key_struct& k : keys) {
    if (k.Index == k_key_table_end) break;
    if (std::string_view(k.name_txt) == name) return &k;
  }
  return nullptr;
}

std::string_view key_name_for(engine::Key k) {
  using engine::Key;
  struct Pair {
    Key key;
    std::string_view name;
  };
  // Each name has to match the key table exactly, lower-case letter included, or the press finds
  // no row.
  static constexpr Pair pairs[] = {
      {Key::Num0, "Key 0"}, {Key::Num1, "Key 1"}, {Key::Num2, "Key 2"}, {Key::Num3, "Key 3"},
      {Key::Num4, "Key 4"}, {Key::Num5, "Key 5"}, {Key::Num6, "Key 6"}, {Key::Num7, "Key 7"},
      {Key::Num8, "Key 8"}, {Key::Num9, "Key 9"}, {Key::A, "Key a"},    {Key::B, "Key b"},
      {Key::C, "Key c"},    {Key::D, "Key d"},    {Key::E, "Key e"},    {Key::F, "Key f"},
      {Key::G, "Key g"},    {Key::H, "Key h"},    {Key::I, "Key i"},    {Key::J, "Key j"},
      {Key::K, "Key k"},    {Key::L, "Key l"},    {Key::M, "Key m"},    {Key::N, "Key n"},
      {Key::O, "Key o"},    {Key::P, "Key p"},    {Key::Q, "Key q"},    {Key::R, "Key r"},
      {Key::S, "Key s"},    {Key::T, "Key t"},    {Key::U, "Key u"},    {Key::V, "Key v"},
      {Key::W, "Key w"},    {Key::X, "Key x"},    {Key::Y, "Key y"},    {Key::Z, "Key z"},
      {Key::Space, k_key_space}, {Key::Backspace, k_key_del}, {Key::Enter, k_key_done},
  };
  for (const Pair& p : pairs)
    if (p.key == k) return p.name;
  return {};
}

HighScoreKey::HighScoreKey() {
  receive(scores::names::HitKey, [this](glm::vec3 normal) { HitKey(normal); });
}

void HighScoreKey::start() {
  // The rest position must be taken before the first press, as every dip and return is measured
  // from it.
  StartPos = transform().local_position();
  uptime = now();
  hit = false;
}

void HighScoreKey::HitKey(glm::vec3 /*normal*/) {
  // Measured from StartPos, not from the current place, so quick presses do not sink the key
  // deeper. A second press only extends the time: hits at 2.00 and 2.05 bring it up after 2.15.
  transform().set_local_position(StartPos - glm::vec3(0, k_press_depth, 0));
  uptime = now() + k_press_seconds;
  hit = true;
}

void HighScoreKey::update() {
  if (hit && now() > uptime) {
    transform().set_local_position(StartPos);
    hit = false;
  }
}
