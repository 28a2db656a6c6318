/*
 * Runs one visit to the high-score screen: start() reads the finished game's score, builds the
 * rows, loads both tables and asks the service for the global one. A score above zero leads to
 * SHOWKEYBOARD, where update() sends the keyboard in; the OnKeyboardOpen message then switches to
 * SHOWINGKEYBOARD, in which touches and physical keys both end in do_keyhit and key_action. The
 * done key files the entry, sends the keyboard away and schedules the board. The tables and Player
 * are static and outlive the screen object, so start() resets what belongs to one visit.
 */
#include "game/scores/high_scores.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/text/format.h"
#include "engine/ui/layout.h"
#include "game/battle/gen.h"
#include "game/scores/names.h"
#include "game/scores/rank.h"
#include "game/scores/score_service.h"
#include "game/shell/diagnostics.h"
#include "game/shell/first.h"
#include "game/shell/names.h"
#include "game/shell/secured_store.h"

// --- Highscores_struct ---------------------------------------------------------------------------

const std::string& Highscores_struct::SetScore(int value, int rank) {
  Score = value;
  RankLevel = rank;
  // Pads to eight digits, so 1250 becomes "00001250" and the score column keeps its width.
  ScoreTxt = engine::text::format("{0:00000000}", value);
  return ScoreTxt;
}

// --- HighScores ----------------------------------------------------------------------------------

std::array<Highscores_struct, HighScores::MAXENTRIES> HighScores::LScores;
std::array<Highscores_struct, HighScores::MAXENTRIES> HighScores::GScores;
Highscores_struct HighScores::Player;
int HighScores::numrows = 10;

namespace {

// The index comes first: entry 7 of the local table keeps its score under "7LScore". Changing this
// form would orphan every stored table.
std::string key_of(int i, const char* word) { return std::to_string(i) + word; }

struct TableKeys {
  std::array<Highscores_struct, HighScores::MAXENTRIES>* table;
  const char* score;
  const char* rank;
  const char* name;
};

// Pairs each table with its settings keys, so loading and saving walk the same list and cannot
// drift apart.
std::array<TableKeys, 2> both_tables() {
  return {{{&HighScores::LScores, "LScore", "LRank", "LScoreName"},
           {&HighScores::GScores, "GScore", "GRank", "GScoreName"}}};
}

// The first entry the score is greater than or equal to, so a new score goes above equal ones;
// -1 when it is below all of them.
int insertion_index(const std::array<Highscores_struct, HighScores::MAXENTRIES>& table, int score) {
  // Relies on the table being sorted from high to low. With 500, 300, 300, 100 a score of 300 gets
  // index 1; in a table of zeros any score from 0 up gets index 0.
  for (int i = 0; i < HighScores::MAXENTRIES; ++i)
    if (score >= table[static_cast<std::size_t>(i)].Score) return i;
  return -1;
}

// Needs i in 0..99, so callers drop the -1 of insertion_index first. At i = 99 nothing moves and
// the last entry is overwritten. The entry passed in must not lie in the table itself, since the
// shift would change it before the copy.
void insert_at(std::array<Highscores_struct, HighScores::MAXENTRIES>& table, int i, const Highscores_struct& e) {
  // The last entry drops out.
  std::move_backward(table.begin() + i, table.end() - 1, table.end());
  table[static_cast<std::size_t>(i)] = e;
}

template <class T>
void show(const engine::Ref<T>& o, bool on) {
  if (T* p = o.get(); p != nullptr && p->active_self() != on) p->set_active(on);
}

}  // namespace

HighScores::HighScores() {
  receive(scores::names::OnNextPressed, [this] { OnNextPressed(); });
  receive(scores::names::OnGlobalPressed, [this] { OnGlobalPressed(); });
  receive(scores::names::OnLocalPressed, [this] { OnLocalPressed(); });
  receive(scores::names::OnButtonMenu, [this] { OnButtonMenu(); });
  receive(scores::names::OnKeyboardOpen, [this] { OnKeyboardOpen(); });
  receive(scores::names::DelayedFrame, [this] { DelayedFrame(); });
  receive(scores::names::GetScoreFromServer, [this] { GetScoreFromServer(); });
}

// Reads both tables from the settings into the static arrays. The score key alone decides whether
// an entry exists: when it is missing, score, rank and name are all seeded, so a first run gets a
// hundred "- Empty -" rows per table.
void HighScores::LoadLocalScores() {
  engine::Settings& s = world().settings();
  for (const TableKeys& t : both_tables()) {
    for (int i = 0; i < MAXENTRIES; ++i) {
      const std::string score_key = key_of(i, t.score);
      if (!s.has_key(score_key)) {
        s.set_int(score_key, 0);
        s.set_int(key_of(i, t.rank), 0);
        s.set_string(key_of(i, t.name), k_empty_name);
      }
      Highscores_struct& e = (*t.table)[static_cast<std::size_t>(i)];
      e.SetScore(s.get_int(score_key, 0), s.get_int(key_of(i, t.rank), 0));
      e.UserName = s.get_string(key_of(i, t.name), "");
    }
  }
  // Fills the rows at once from the stored copy, which is why BuildBoard has to run before this
  // method.
  UpdateScores();
}

void HighScores::SaveLocalScores() {
  engine::Settings& s = world().settings();
  for (const TableKeys& t : both_tables()) {
    for (int i = 0; i < MAXENTRIES; ++i) {
      const Highscores_struct& e = (*t.table)[static_cast<std::size_t>(i)];
      s.set_int(key_of(i, t.score), e.Score);
      s.set_int(key_of(i, t.rank), e.RankLevel);
      s.set_string(key_of(i, t.name), e.UserName);
    }
  }
  // A filed game is on disk at once, not only when the run ends.
  s.save();
}

// Files one game: raises "Highest" if beaten, posts the entry, then inserts it into each table it
// qualifies for and saves both. A score below all entries of a table leaves that table, its
// highlight and its page as they were.
void HighScores::AddHighScore(const Highscores_struct& player) {
  engine::Settings& s = world().settings();
  if (s.get_int("Highest", 0) < player.Score) s.set_int("Highest", player.Score);
  PostScoreToServer(player.UserName, player.Score, player.RankLevel, grp);

  if (int i = insertion_index(GScores, player.Score); i >= 0) {
    insert_at(GScores, i, player);
    Ghighlightidx = i;
    // Ten entries to a page: index 36 lands on page 3, as its seventh row. The page on show
    // follows the global table, the one start() selects; the local page is kept for
    // OnLocalPressed.
    Gpage = i / 10;
    page = i / 10;
  }
  if (int i = insertion_index(LScores, player.Score); i >= 0) {
    insert_at(LScores, i, player);
    Lhighlightidx = i;
    Lpage = i / 10;
  }
  SaveLocalScores();
}

void HighScores::start() {
  state = State::BLANK;
  First::SetKey();
  currentscore = Vaultrix::GetInt("CurrentScore", 0);
  const int rank = Vaultrix::GetInt("Rank", 0);
  if (engine::ui::Label* l = PrevBestLabel.get())
    l->set_text(std::to_string(world().settings().get_int("Highest", 0)));
  // The group has to be known before the title prints it, and the rows have to exist before
  // LoadLocalScores fills them.
  ReadGroup();
  BuildBoard();

  // Puts the board at its waiting place before it is first seen. The frame's own transform is set
  // as well, which also covers a board without tweens.
  if (TweenFramePos) {
    TweenFramePos->from = k_frame_start_pos;
    TweenFramePos->sample(0);
  }
  if (TweenFrameRot) {
    TweenFrameRot->from = k_frame_start_rot;
    TweenFrameRot->sample(0);
  }
  if (engine::Object* f = ParentFrame.get()) {
    f->transform().set_local_position(k_frame_start_pos);
    f->transform().set_local_euler(k_frame_start_rot);
  }

  // Player is static and would otherwise still hold the name typed on the last visit.
  Player.UserName.clear();
  ShowName();
  Player.SetScore(currentscore, rank);

  Ghighlightidx = Lhighlightidx = page = Lpage = Gpage = 0;
  ShowPleaseWait(true);
  ShowingLocal = false;
  show(EarthObject, true);
  ShowTableTitle();
  show(NamePlate, false);

  LoadLocalScores();
  GetScoreFromServer();

  // No score means no name to ask for, so the board is scheduled here. Otherwise it waits until
  // key_action has filed the entry.
  if (currentscore <= 0) {
    state = State::IDLE;
    invoke(scores::names::DelayedFrame, k_frame_delay, [this] { DelayedFrame(); });
  } else {
    state = State::SHOWKEYBOARD;
  }
}

// The group is drawn once and stored, so later visits stay in the same one.
void HighScores::ReadGroup() {
  if (Vaultrix::HasKey("HSGroup")) {
    grp = Vaultrix::GetInt("HSGroup", 0);
  } else {
    grp = world().random().range(0, 100);
    Vaultrix::SetInt("HSGroup", grp);
    Vaultrix::Save();
  }
}

// Copies the row template numrows times under the frame, each RowHeight lower: with the template
// at y = 200 and a height of 46, row 3 sits at 62. Both lists grow together, so one index names
// the same row in each. Without a frame or template they stay empty and UpdateScores draws
// nothing.
void HighScores::BuildBoard() {
  RowItems.clear();
  RowItemsItem.clear();
  engine::Object* frame = ParentFrame.get();
  engine::Object* tmpl = RowTemplate.get();
  if (frame == nullptr || tmpl == nullptr) return;
  const glm::vec3 at = tmpl->transform().local_position();
  for (int k = 0; k < numrows; ++k) {
    engine::Ref<engine::Object> row = engine::ui::add_child(*frame, scores::names::HighScoreRow);
    if (!row) continue;
    row->transform().set_local_position({at.x, at.y - static_cast<float>(k) * RowHeight, at.z});
    row->transform().set_local_scale({1, 1, 1});
    row->set_name("Row" + std::to_string(k));
    row->set_active(true);
    RowItems.push_back(row);
    RowItemsItem.emplace_back(row->get<RowItem>());
  }
}

void HighScores::update() {
  Gen::cursor_getpressed();
  switch (state) {
    // Lasts a single update, so the sound and the movement start once. IDLE is also the state from
    // which OnKeyboardOpen enables typing when the movement ends.
    case State::SHOWKEYBOARD:
      show(NamePlate, true);
      PlayOnce(Sfx_keyboardon);
      if (TweenKBPos) TweenKBPos->play_forward();
      if (TweenKBRot) TweenKBRot->play_forward();
      state = State::IDLE;
      break;
    case State::SHOWINGKEYBOARD: {
      if (Gen::presseddown[0] && Camera3d) {
        const engine::math::Ray ray = Camera3d->screen_point_to_ray(Gen::cursor[0]);
        if (auto hit = engine::physics(world()).raycast(ray, k_key_ray_length)) do_keyhit(*hit);
      }
      // A physical keyboard types through the same keys.
      const engine::Input& in = world().input();
      // Several keys pressed in one frame are typed in enum order. "Key done" does not itself
      // change the state; the filed flag is what stops keys after it in the same pass.
      for (int k = 1; k < static_cast<int>(engine::Key::Count) && state == State::SHOWINGKEYBOARD; ++k) {
        const auto key = static_cast<engine::Key>(k);
        if (!in.key_down(key)) continue;
        if (std::string_view name = key_name_for(key); !name.empty()) press_key(name);
      }
      break;
    }
    case State::IDLE:
    case State::BLANK:
      break;
  }
}

// Builds the hit a ray would have given, with the key object's position and up direction, so the
// click, the dip and the typing are those of a touch. If the scene has no object of that name,
// nothing is typed.
void HighScores::press_key(std::string_view name) {
  for (const key_struct& k : keys) {
    if (k.Index == k_key_table_end) break;
    if (k.name_txt != name) continue;
    if (engine::Object* o = world().find(name)) {
      engine::RaycastHit hit;
      hit.object = o;
      hit.point = o->transform().position();
      hit.normal = o->transform().up();
      do_keyhit(hit);
    }
    return;
  }
}

// Common end of touches and physical keys. The click plays before the object is looked up, so a
// touch on something that is no key clicks but types nothing.
void HighScores::do_keyhit(const engine::RaycastHit& hit) {
  if (filed) return;
  PlayOnce(Sfx_keyclick);
  engine::Object* o = hit.object.get();
  if (o == nullptr) return;
  const key_struct* key = find_key(o->name());
  if (key == nullptr) return;
  o->broadcast(scores::names::HitKey, hit.normal);
  key_action(*key);
}

// Keys are told apart by name, because space, delete and done share Index 36 and the same
// character.
void HighScores::key_action(const key_struct& key) {
  if (key.name_txt == k_key_done) {
    // Set before anything else, so no further key can change Player or file it again while the
    // keyboard moves out.
    filed = true;
    show(NamePlate, false);
    PlayOnce(Sfx_keyboardoff);
    if (TweenKBPos) TweenKBPos->play_reverse();
    if (TweenKBRot) TweenKBRot->play_reverse();
    AddHighScore(Player);
    invoke(scores::names::DelayedFrame, k_frame_delay, [this] { DelayedFrame(); });
    return;
  }
  if (key.name_txt == k_key_del) {
    // pop_back on an empty string is undefined, so an empty name is left alone.
    if (!Player.UserName.empty()) {
      Player.UserName.pop_back();
      ShowName();
    }
    return;
  }
  // At ten characters a further key still clicks and dips but adds nothing.
  if (static_cast<int>(Player.UserName.size()) < MAXNAME) {
    // The table types digits, upper-case letters and space: all one byte in UTF-8.
    Player.UserName.push_back(static_cast<char>(key.character));
    ShowName();
  }
}

void HighScores::ShowName() {
  if (engine::ui::Label* l = KBPlayerName.get()) l->set_text(Player.UserName);
}

void HighScores::ShowTableTitle() {
  if (engine::ui::Label* l = TableTitle.get())
    l->set_text(ShowingLocal ? std::string("LOCAL TOP 100") : engine::text::format("GLOBAL TOP 100 - GROUP {0}", grp));
}

// One message marks the end of both movements, so it works as a toggle: after opening, IDLE
// becomes SHOWINGKEYBOARD; after closing, it goes back. In the other two states it is ignored.
void HighScores::OnKeyboardOpen() {
  if (state == State::IDLE) state = State::SHOWINGKEYBOARD;
  else if (state == State::SHOWINGKEYBOARD) state = State::IDLE;
}

void HighScores::DelayedFrame() {
  if (TweenFramePos) TweenFramePos->play_forward();
  if (TweenFrameRot) TweenFrameRot->play_forward();
  PlayOnce(SFX_FrameOn);
}

// Writes the current page of the selected table into the rows. On page 3 row 6 shows index 36,
// labelled 37. Each table has its own highlight index, so the filed entry may be marked at
// different places in the two.
void HighScores::UpdateScores() {
  const auto& table = ShowingLocal ? LScores : GScores;
  const int highlight = ShowingLocal ? Lhighlightidx : Ghighlightidx;
  for (int i = 0; i < numrows && i < static_cast<int>(RowItemsItem.size()); ++i) {
    const int b = page * 10 + i;
    if (b < 0 || b >= MAXENTRIES) break;
    RowItem* row = RowItemsItem[static_cast<std::size_t>(i)].get();
    if (row == nullptr) continue;
    const Highscores_struct& e = table[static_cast<std::size_t>(b)];
    if (auto* l = row->PositionLabel.get()) l->set_text(std::to_string(b + 1));
    if (auto* l = row->NameLabel.get()) l->set_text(e.UserName);
    if (auto* l = row->ScoreLabel.get()) l->set_text(e.ScoreTxt);
    if (auto* s = row->RankSprite.get()) s->set_sprite("Rank" + std::to_string(e.RankLevel));
    row->SetColour(b == highlight ? k_highlight_colour : k_row_colour);
    row->SetHighlighted(b == highlight);
  }
}

void HighScores::OnNextPressed() {
  // Page 9 holds places 91 to 100; the next press wraps to the first page.
  page = page >= 9 ? 0 : page + 1;
  UpdateScores();
}

void HighScores::OnGlobalPressed() {
  ShowingLocal = false;
  show(EarthObject, true);
  ShowTableTitle();
  // Returns to the page of the filed entry, or the first page, not to where the player had paged.
  page = Gpage;
  UpdateScores();
}

void HighScores::OnLocalPressed() {
  ShowingLocal = true;
  show(EarthObject, false);
  ShowTableTitle();
  page = Lpage;
  UpdateScores();
}

void HighScores::OnButtonMenu() {
  // One rank check per visit: a second press while the menu loads would raise the rank again.
  if (leaving) return;
  leaving = true;
  if (TweenFramePos) TweenFramePos->play_reverse();
  if (TweenFrameRot) TweenFrameRot->play_reverse();
  PlayOnce(SFX_FrameOn);
  Rank::check_achievements(currentscore);
  start_routine(LoadScene(shell::names::MenuScene, k_menu_delay));
}

// The scene name is taken by value because the coroutine outlives the caller's string while it
// waits.
engine::Routine HighScores::LoadScene(std::string scene, float delay) {
  co_await engine::seconds(delay);
  world().load_scene(scene);
}

void HighScores::PostScoreToServer(std::string name, int score, int rank, int group) {
  start_routine(score_service::PostScoreToServer(*this, std::move(name), score, rank, group));
}

void HighScores::GetScoreFromServer() { start_routine(score_service::GetScoreFromServer(*this)); }

void HighScores::ShowPleaseWait(bool visible, std::string_view line) {
  show(PleaseWaitPanel, visible);
  if (engine::ui::Label* l = PleaseWaitLine.get()) l->set_text(line);
}

void HighScores::PlayOnce(const engine::AudioClipPtr& clip) {
  // A missing source or clip just means silence.
  if (engine::AudioSource* a = asource.get(); a != nullptr && clip) a->play_one_shot(clip);
}
