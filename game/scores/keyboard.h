// The name keyboard: its key table and the behaviour on every 3D key. Each key is a scene object
// named as its row names it ("Key a", "Key space", "Key done"), with a collider that the screen's
// ray through a touch finds. A key pressed dips a little and comes back up a tenth of a second later.
#pragma once

#include <array>
#include <cstddef>
#include <glm/vec3.hpp>
#include <optional>
#include <string_view>

#include "engine/core/behaviour.h"
#include "engine/core/input.h"

// One row of the key table: what a key object of that name types.
struct key_struct {
  int Index;
  const char* name_txt;
  char16_t character;
};

inline constexpr int MAXKEYS = 40;
// The scan stops at the row whose Index is this.
inline constexpr int k_key_table_end = 99;

// Digits, the three letter rows, then space, delete and done, and the end row. Letters type in
// upper case.
inline constexpr std::array<key_struct, MAXKEYS> keys{{
    {0, "Key 0", u'0'},      {1, "Key 1", u'1'},      {2, "Key 2", u'2'},      {3, "Key 3", u'3'},
    {4, "Key 4", u'4'},      {5, "Key 5", u'5'},      {6, "Key 6", u'6'},      {7, "Key 7", u'7'},
    {8, "Key 8", u'8'},      {9, "Key 9", u'9'},
    {10, "Key q", u'Q'},     {11, "Key w", u'W'},     {12, "Key e", u'E'},     {13, "Key r", u'R'},
    {14, "Key t", u'T'},     {15, "Key y", u'Y'},     {16, "Key u", u'U'},     {17, "Key i", u'I'},
    {18, "Key o", u'O'},     {19, "Key p", u'P'},
    {20, "Key a", u'A'},     {21, "Key s", u'S'},     {22, "Key d", u'D'},     {23, "Key f", u'F'},
    {24, "Key g", u'G'},     {25, "Key h", u'H'},     {26, "Key j", u'J'},     {27, "Key k", u'K'},
    {28, "Key l", u'L'},
    {29, "Key z", u'Z'},     {30, "Key x", u'X'},     {31, "Key c", u'C'},     {32, "Key v", u'V'},
    {33, "Key b", u'B'},     {34, "Key n", u'N'},     {35, "Key m", u'M'},
    {36, "Key space", u' '}, {36, "Key del", u' '},   {36, "Key done", u' '},
    {k_key_table_end, "xxx", u'x'},
}};

// The keys before the end row.
inline constexpr std::size_t k_key_count = MAXKEYS - 1;

inline constexpr std::string_view k_key_space = "Key space";
inline constexpr std::string_view k_key_del = "Key del";
inline constexpr std::string_view k_key_done = "Key done";

// The first row of that name before the end row; none for a name the table does not hold.
const key_struct* find_key(std::string_view name);

// The key object a key of a physical keyboard stands for: letters, digits and space as
// themselves, Backspace as "Key del", Enter as "Key done"; empty for any other key.
std::string_view key_name_for(engine::Key k);

class HighScoreKey final : public engine::Behaviour {
 public:
  HighScoreKey();

  void start() override;
  void update() override;

  // The press: down by 0.015 units, back up after 0.1 s.
  void HitKey(glm::vec3 normal);

  static constexpr float k_press_depth = 0.015f;
  static constexpr float k_press_seconds = 0.1f;

  glm::vec3 StartPos{0};
  double uptime = 0;
  bool hit = false;
};
