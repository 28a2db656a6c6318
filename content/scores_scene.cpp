// The high-score screen, "HighScores": a 3D name keyboard seen by the scene camera, and over it a
// 1024 x 768 layout with the framed board of ten rows, its buttons, the name plate and the
// please-wait plate. Also the templates it creates by name: the board's row and the 39 keys.
#include <cmath>
#include <string>

#include "content/catalogue.h"
#include "content/menu_art.h"
#include "content/paint.h"
#include "content/scores_look.h"
#include "content/scores_sounds.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/physics/physics.h"
#include "engine/render/camera_component.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_system.h"
#include "engine/render/text_mesh.h"
#include "engine/ui/ui.h"
#include "game/scores/globe.h"
#include "game/scores/high_scores.h"
#include "game/scores/keyboard.h"
#include "game/scores/names.h"
#include "game/scores/rank.h"
#include "game/scores/row_item.h"
#include "game/shell/my_ui_root.h"

namespace {

using engine::Object;
using engine::World;
using glm::vec2;
using glm::vec3;
namespace ui = engine::ui;
namespace look = content::scores_look;
namespace paint = content::paint;
namespace art = content::menu_art;

// --- The keyboard's layout, in the keyboard's own units: x across, z from the near row (space)
// to the far one (digits), y up out of the base.

constexpr float k_pitch = 0.1f;          // from one key to the next
constexpr float k_key_width = 0.088f;
constexpr vec2 k_base_size{1.1f, 0.56f};  // the plate the keys stand on

struct KeyPlace {
  vec3 at;
  float width;
};

// Where the key of that row of the table sits: four rows staggered like a typewriter's, and a
// bottom row of space, delete and done.
KeyPlace key_place(const key_struct& k) {
  auto in_row = [](int i, float first_x, float z) { return KeyPlace{{first_x + k_pitch * static_cast<float>(i), 0, z}, k_key_width}; };
  if (k.Index <= 9) return in_row(k.Index, -0.45f, 0.2f);
  if (k.Index <= 19) return in_row(k.Index - 10, -0.43f, 0.1f);
  if (k.Index <= 28) return in_row(k.Index - 20, -0.39f, 0.0f);
  if (k.Index <= 35) return in_row(k.Index - 29, -0.34f, -0.1f);
  if (k.name_txt == k_key_space) return {{-0.12f, 0, -0.2f}, 0.48f};
  if (k.name_txt == k_key_del) return {{0.235f, 0, -0.2f}, 0.17f};
  return {{0.425f, 0, -0.2f}, 0.17f};  // done
}

std::string cap_text(const key_struct& k) {
  if (k.name_txt == k_key_space) return "SPACE";
  if (k.name_txt == k_key_del) return "DEL";
  if (k.name_txt == k_key_done) return "DONE";
  return std::string(1, static_cast<char>(k.character));
}

glm::vec4 cap_colour(const key_struct& k) {
  if (k.name_txt == k_key_done) return paint::rgb(0.10f, 0.50f, 0.40f);
  if (k.name_txt == k_key_del) return paint::k_crimson;
  if (k.Index <= 9) return paint::rgb(0.12f, 0.15f, 0.19f);
  return paint::k_steel;
}

// A key: its cap, the letter printed on top, a collider the touch ray finds, and the press.
void build_key(World& w, Object& root, const key_struct& k) {
  const KeyPlace place = key_place(k);
  root.add<engine::MeshRenderer>(engine::MeshRendererDesc{.mesh = look::key_cap(place.width, cap_colour(k))});
  root.add<engine::BoxCollider>(engine::BoxColliderDesc{.size = {place.width, 0.05f, 0.088f}, .center = {0, 0.025f, 0}});
  root.add<HighScoreKey>();
  Object& print = w.create_object("Print", &root);
  print.transform().set_local_position({0, 0.0475f, 0});
  print.transform().set_local_euler({90, 0, 0});  // lying on the cap, its top towards the far row
  const bool word = cap_text(k).size() > 1;
  print.add<engine::TextMesh>(engine::TextMeshDesc{.text = cap_text(k), .color = paint::k_ivory, .size = word ? 0.028f : 0.05f});
}

// A row of the board: the lit bar (shown for the entry just filed), position, rank badge, name
// and score.
void build_row(World& w, Object& root) {
  root.set_layer(engine::k_ui_layer);
  auto node = [&](const char* name, vec2 at) -> Object& {
    Object& o = w.create_object(name, &root);
    o.set_layer(engine::k_ui_layer);
    o.transform().set_local_position({at, 0});
    return o;
  };
  auto& item = root.add<RowItem>();
  Object& bar = node("HighlightBar", {0, 0});
  bar.add<ui::Sprite>(ui::SpriteDesc{.size = {640, 42}, .depth = 11, .sprite = look::k_row_bar});
  bar.set_active(false);
  item.HighlightBar = &bar;
  const ui::Colour text = HighScores::k_row_colour;
  item.PositionLabel = &node("PositionLabel", {-262, 0}).add<ui::Label>(ui::LabelDesc{
      .size = {60, 34}, .pivot = {1, 0.5f}, .colour = text, .depth = 12, .font_size = 26, .align = ui::Align::Right});
  item.RankSprite = &node("RankSprite", {-226, 0}).add<ui::Sprite>(
      ui::SpriteDesc{.size = {36, 36}, .depth = 12, .sprite = "Rank0"});
  item.NameLabel = &node("NameLabel", {-196, 0}).add<ui::Label>(ui::LabelDesc{
      .size = {260, 34}, .pivot = {0, 0.5f}, .colour = text, .depth = 12, .font_size = 26, .align = ui::Align::Left});
  item.ScoreLabel = &node("ScoreLabel", {300, 0}).add<ui::Label>(ui::LabelDesc{
      .size = {200, 34}, .pivot = {1, 0.5f}, .colour = text, .depth = 12, .font_size = 26, .align = ui::Align::Right});
}

Object& ui_node(World& w, Object& parent, std::string name, vec2 at) {
  Object& o = w.create_object(std::move(name), &parent);
  o.set_layer(engine::k_ui_layer);
  o.transform().set_local_position({at, 0});
  return o;
}

ui::Label& ui_label(World& w, Object& parent, std::string name, vec2 at, std::string text, float size, ui::Colour colour,
                    float width, int depth, ui::Align align = ui::Align::Centre, vec2 pivot = {0.5f, 0.5f}) {
  return ui_node(w, parent, std::move(name), at)
      .add<ui::Label>(ui::LabelDesc{.size = {width, size * 1.3f}, .pivot = pivot, .colour = colour, .depth = depth,
                                    .text = std::move(text), .font_size = size, .align = align});
}

// A board button: the slot, the lit face and its caption.
void board_button(World& w, Object& parent, const char* name, vec2 at, const char* caption, Object& target,
                  const char* message) {
  const vec2 size{190, 66};
  ui_node(w, parent, std::string(name) + " Slot", at).add<ui::Sprite>(ui::SpriteDesc{.size = size, .depth = 10, .sprite = "ModeSlot"});
  ui_node(w, parent, name, at).add<ui::Button>(ui::ButtonDesc{.size = size, .depth = 11, .sprite = "ButtonMenu",
                                                             .on_click = {engine::Ref<Object>(&target), message}});
  ui_label(w, parent, std::string(name) + " Caption", at, caption, 28, art::k_ivory, size.x, 12);
}

void build_high_scores(World& w) {
  look::add_art(w);
  content::scores_sounds::add(w);
  if (engine::RenderSystem* r = engine::renderer(w)) {
    auto& env = r->environment();
    env.ambient = {0.32f, 0.38f, 0.46f};
    env.fog = false;
  }

  // --- The 3D scene: camera, light, the sea behind, the keyboard and the globe.
  Object& cam_obj = w.create_object("Camera3d");
  auto& cam = cam_obj.add<engine::CameraComponent>(engine::CameraDesc{.fov_y_degrees = 60, .near_clip = 0.05f,
                                                                      .far_clip = 100, .clear_color = art::k_abyss});
  Object& sun = w.create_object("Sun");
  sun.transform().set_local_euler({55, -25, 0});
  sun.add<engine::Light>(engine::LightDesc{.color = {1, 0.95f, 0.86f}, .intensity = 1.05f});
  Object& backdrop = w.create_object("Backdrop");
  backdrop.transform().set_local_position({0, 0, 30});
  backdrop.add<engine::MeshRenderer>(engine::MeshRendererDesc{
      .mesh = engine::meshes::quad({48, 36}), .texture = look::k_backdrop, .lit = false});

  Object& screen_obj = w.create_object(scores::names::HighScores);
  auto& hs = screen_obj.add<HighScores>();
  hs.Camera3d = &cam;
  hs.asource = &screen_obj.add<engine::AudioSource>();
  if (engine::AudioSystem* a = engine::audio(w)) {
    hs.Sfx_keyclick = a->clip(scores::names::Sfx_keyclick);
    hs.Sfx_keyboardon = a->clip(scores::names::Sfx_keyboardon);
    hs.Sfx_keyboardoff = a->clip(scores::names::Sfx_keyboardoff);
    hs.SFX_FrameOn = a->clip(scores::names::SFX_FrameOn);
  }
  w.create_object("Rank").add<Rank>();

  // The keyboard slides up from below the screen and turns to lie towards the player.
  Object& keyboard = w.create_object("Keyboard");
  keyboard.add<engine::MeshRenderer>(engine::MeshRendererDesc{.mesh = look::keyboard_base(k_base_size)});
  for (const key_struct& k : keys) {
    if (k.Index == k_key_table_end) break;
    engine::Ref<Object> key = w.create(k.name_txt, {0, 0, 0}, {1, 0, 0, 0}, &keyboard);
    if (key) key->transform().set_local_position(key_place(k).at);
  }
  const ui::Handler opened{engine::Ref<Object>(&screen_obj), scores::names::OnKeyboardOpen};
  hs.TweenKBPos = &keyboard.add<ui::TweenPosition>(
      ui::TweenDesc{.from = {0, -1.3f, 1.1f}, .to = {0, -0.25f, 1.16f}, .duration = 0.8f, .ease = ui::Ease::EaseOut, .on_finished = opened});
  hs.TweenKBRot = &keyboard.add<ui::TweenRotation>(
      ui::TweenDesc{.from = {-110, 0, 18}, .to = {-52, 0, 0}, .duration = 0.8f, .ease = ui::Ease::EaseOut});
  hs.TweenKBPos->sample(0);
  hs.TweenKBRot->sample(0);

  Object& earth = w.create_object("EarthObject");
  earth.transform().set_local_position({1.72f, 1.16f, 3.2f});
  earth.transform().set_local_euler({-18, 0, 12});
  earth.add<engine::MeshRenderer>(engine::MeshRendererDesc{.mesh = look::globe(0.3f)});
  earth.add<GlobeSpin>();
  hs.EarthObject = &earth;

  // --- The layout over it.
  Object& root = w.create_object("UI Root");
  root.set_layer(engine::k_ui_layer);
  root.add<MyUIRoot>();
  ui_node(w, root, "UI Camera", {0, 0}).add<ui::UiCamera>(ui::UiCameraDesc{.orthographic_size = 1, .depth = 10});

  ui_label(w, root, "Title", {-250, 344}, "HIGH SCORES", 52, art::k_ivory, 480, 2);
  ui_label(w, root, "PrevBestCaption", {-500, 290}, "YOUR BEST", 22, art::k_steel_text, 160, 2, ui::Align::Left, {0, 0.5f});
  hs.PrevBestLabel = &ui_label(w, root, "PrevBestLabel", {-370, 290}, "0", 26, art::k_brass, 240, 2, ui::Align::Left, {0, 0.5f});

  Object& wait = ui_node(w, root, "PleaseWaitPanel", {170, 344});
  wait.add<ui::Sprite>(ui::SpriteDesc{.size = {250, 46}, .depth = 3, .sprite = look::k_wait_plate});
  hs.PleaseWaitLine = &ui_label(w, wait, "PleaseWaitLine", {0, 0}, HighScores::k_please_wait_line, 22, art::k_sonar, 230, 4);
  hs.PleaseWaitPanel = &wait;

  // The name plate above the keyboard.
  Object& plate = ui_node(w, root, "NamePlate", {0, 190});
  hs.NamePlate = &plate;
  plate.add<ui::Sprite>(ui::SpriteDesc{.size = {480, 140}, .depth = 3, .sprite = look::k_name_plate});
  ui_label(w, plate, "NameCaption", {0, 40}, "ENTER YOUR NAME", 26, art::k_brass, 440, 4);
  hs.KBPlayerName = &ui_label(w, plate, "KBPlayerName", {0, -17}, "", 46, art::k_ivory, 420, 4);

  // The board and its buttons fly in together.
  Object& frame = ui_node(w, root, "ParentFrame", {0, 0});
  hs.ParentFrame = &frame;
  // The board plate sits left of the frame's middle, the buttons to its right.
  constexpr float board_x = -110;
  Object& board = ui_node(w, frame, "Board", {board_x, 0});
  board.add<ui::Sprite>(ui::SpriteDesc{.size = look::k_board_size, .depth = 10, .sprite = look::k_board});
  hs.TableTitle = &ui_label(w, board, "BoardTitle", {0, 258}, "TOP 100", 30, art::k_ivory, 640, 12);
  ui_label(w, board, "HeadRank", {-290, 214}, "NO.", 18, art::k_steel_text, 80, 12);
  ui_label(w, board, "HeadName", {-196, 214}, "NAME", 18, art::k_steel_text, 120, 12, ui::Align::Left, {0, 0.5f});
  ui_label(w, board, "HeadScore", {300, 214}, "SCORE", 18, art::k_steel_text, 120, 12, ui::Align::Right, {1, 0.5f});
  engine::Ref<Object> row_template = engine::ui::add_child(frame, scores::names::HighScoreRow);
  if (row_template) {
    row_template->transform().set_local_position({board_x, look::k_first_row_y, 0});
    row_template->set_active(false);
  }
  hs.RowTemplate = row_template;
  hs.RowHeight = look::k_row_height;

  board_button(w, frame, "ButtonNext", {370, 190}, "NEXT", screen_obj, scores::names::OnNextPressed);
  board_button(w, frame, "ButtonGlobal", {370, 100}, "GLOBAL", screen_obj, scores::names::OnGlobalPressed);
  board_button(w, frame, "ButtonLocal", {370, 10}, "LOCAL", screen_obj, scores::names::OnLocalPressed);
  board_button(w, frame, "ButtonMenu", {370, -230}, "MENU", screen_obj, scores::names::OnButtonMenu);

  hs.TweenFramePos = &frame.add<ui::TweenPosition>(ui::TweenDesc{
      .from = HighScores::k_frame_start_pos, .to = {0, -34, 0}, .duration = 0.7f, .ease = ui::Ease::EaseOut});
  hs.TweenFrameRot = &frame.add<ui::TweenRotation>(ui::TweenDesc{
      .from = HighScores::k_frame_start_rot, .to = {0, 0, 0}, .duration = 0.7f, .ease = ui::Ease::EaseOut});
}

content::Registration reg([](engine::Catalogue& c) {
  c.add_scene(scores::names::HighScores, build_high_scores);
  c.add_template(scores::names::HighScoreRow, build_row);
  for (const key_struct& k : keys) {
    if (k.Index == k_key_table_end) break;
    c.add_template(std::string(k.name_txt), [&k](World& w, Object& root) { build_key(w, root, k); });
  }
});

}  // namespace
