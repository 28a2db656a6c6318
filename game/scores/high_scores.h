// HighScores: the high-score screen, and the two tables of 100 entries it shows: this device's
// best games and a stored copy of the group's global table. Both tables are class-wide, read from
// the plain settings when the screen starts and written back after every change.
//
// With a score to file, a 3D keyboard moves in and the player types a name of up to ten
// characters, by touch or mouse through a ray into the keys, or on a physical keyboard; "Key done"
// files the entry into both tables and posts it to the global service. A framed board of ten rows
// then flies in and pages through either table. The menu button runs the rank check and returns
// to the menu.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/behaviour.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera_component.h"
#include "engine/ui/label.h"
#include "engine/ui/tween.h"
#include "game/scores/keyboard.h"
#include "game/scores/row_item.h"

// One table entry.
struct Highscores_struct {
  std::string UserName;
  int Score = 0;
  int RankLevel = 0;
  std::string ScoreTxt = "00000000";

  // Every change of a score goes through here, so the text always matches the number.
  const std::string& SetScore(int value, int rank);
};

class HighScores final : public engine::Behaviour {
 public:
  enum class State { BLANK = 0, IDLE = 1, SHOWKEYBOARD = 2, SHOWINGKEYBOARD = 3 };
  enum class Server { NONE = 0, VOXSERVER = 1, MISSING = 2 };

  static constexpr int MAXENTRIES = 100;
  static constexpr int MAXNAME = 10;
  static constexpr const char* k_empty_name = "- Empty -";
  static constexpr float k_menu_delay = 1.5f;
  static constexpr float k_frame_delay = 1.0f;
  static constexpr float k_key_ray_length = 600;
  static constexpr const char* k_please_wait_line = "PLEASE WAIT...";
  static constexpr const char* k_offline_line = "OFFLINE";
  // Row text, and the row of the entry just filed.
  static constexpr engine::ui::Colour k_row_colour{0.8f, 0.8f, 0, 1};
  static constexpr engine::ui::Colour k_highlight_colour{0, 0, 0, 1};
  // Where the board waits before it flies in: off to the left, turned on its side.
  static constexpr glm::vec3 k_frame_start_pos{-1600, 340, 0};
  static constexpr glm::vec3 k_frame_start_rot{0, 0, 90};

  HighScores();

  void start() override;
  void update() override;

  // --- Tables ---
  void LoadLocalScores();
  void SaveLocalScores();
  void AddHighScore(const Highscores_struct& player);

  // --- Screen ---
  void OnNextPressed();
  void OnGlobalPressed();
  void OnLocalPressed();
  void OnButtonMenu();
  void OnKeyboardOpen();
  void DelayedFrame();
  void UpdateScores();
  engine::Routine LoadScene(std::string scene, float delay);
  void do_keyhit(const engine::RaycastHit& hit);
  // The same as a touch on the key object of that name (the physical keyboard's road).
  void press_key(std::string_view name);

  // --- Global service (score_service.h) ---
  void PostScoreToServer(std::string name, int score, int rank, int grp);
  void GetScoreFromServer();
  // Shows or hides the please-wait panel, with the line it shows.
  void ShowPleaseWait(bool visible, std::string_view line = k_please_wait_line);

  static std::array<Highscores_struct, MAXENTRIES> LScores;
  static std::array<Highscores_struct, MAXENTRIES> GScores;
  static Highscores_struct Player;
  static int numrows;

  State state = State::BLANK;
  int currentscore = 0;
  int grp = 0;
  bool ShowingLocal = false;
  int page = 0, Lpage = 0, Gpage = 0;
  int Lhighlightidx = 0, Ghighlightidx = 0;
  std::string ServerScoreString;

  std::vector<engine::Ref<engine::Object>> RowItems;
  std::vector<engine::Ref<RowItem>> RowItemsItem;
  engine::Ref<engine::Object> RowTemplate;
  engine::Ref<engine::Object> ParentFrame;
  float RowHeight = 46;

  engine::Ref<engine::ui::Label> KBPlayerName;
  // The plate the name is typed onto: shown only while a name is wanted.
  engine::Ref<engine::Object> NamePlate;
  // Which table the board shows ("GLOBAL TOP 100 - GROUP 42", "LOCAL TOP 100").
  engine::Ref<engine::ui::Label> TableTitle;
  engine::Ref<engine::ui::Label> PrevBestLabel;
  engine::Ref<engine::Object> PleaseWaitPanel;
  engine::Ref<engine::ui::Label> PleaseWaitLine;
  engine::Ref<engine::Object> EarthObject;
  engine::Ref<engine::ui::TweenPosition> TweenKBPos;
  engine::Ref<engine::ui::TweenRotation> TweenKBRot;
  engine::Ref<engine::ui::TweenPosition> TweenFramePos;
  engine::Ref<engine::ui::TweenRotation> TweenFrameRot;
  engine::Ref<engine::CameraComponent> Camera3d;

  engine::Ref<engine::AudioSource> asource;
  engine::AudioClipPtr Sfx_keyclick;
  engine::AudioClipPtr Sfx_keyboardon;
  engine::AudioClipPtr Sfx_keyboardoff;
  engine::AudioClipPtr SFX_FrameOn;

  // The entry has been filed: the closing keyboard takes no more keys, so one visit files one entry.
  bool filed = false;
  // The menu button was pressed: the rank check has run and the menu is on its way.
  bool leaving = false;

 private:
  void PlayOnce(const engine::AudioClipPtr& clip);
  void ShowName();
  void ShowTableTitle();
  void BuildBoard();
  void ReadGroup();
  void key_action(const key_struct& key);
};
