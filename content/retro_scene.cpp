// The Retro scene, "RetroGame": a flat 1024 × 768 field seen through a camera that keeps all of it
// in view on any screen, with its controller, HUD and buttons, the submarine and its four tubes,
// and the pools of boats, charges and explosions; and the templates those pools copy.
#include <array>
#include <string>

#include "content/catalogue.h"
#include "content/feel_sounds.h"
#include "content/retro_look.h"
#include "content/retro_sounds.h"
#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/render/camera_component.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_system.h"
#include "engine/render/text_mesh.h"
#include "engine/ui/ui.h"
#include "game/air/fade_text_mesh.h"
#include "game/battle/score.h"
#include "game/retro/names.h"
#include "game/retro/retro_fleet.h"
#include "game/retro/retro_game.h"
#include "game/retro/retro_weapons.h"
#include "game/shell/music.h"

namespace {

using engine::Object;
using engine::World;
namespace ui = engine::ui;
namespace names = retro::names;
namespace look = content::retro_look;

// Shared by the nodes, the template roots and the collision mask of the sparks in effect(); a boat
// put on another layer would no longer be in that mask.
constexpr int k_layer = engine::k_ui_layer;
// Painting order of the field, bottom to top.
constexpr int k_depth_back = 0, k_depth_lines = 1, k_depth_medusa = 2, k_depth_ship = 3, k_depth_weapon = 4,
              k_depth_sub = 5, k_depth_hud = 20, k_depth_banner = 30;
// Out of sight, for things waiting to be copied.
constexpr glm::vec3 k_template_place{3000, 800, 0};

// The position is relative to the parent, so wakes and launch points travel with their boat. A
// null parent makes a root object, as for RetroField. The layer is set on each object in turn,
// children included.
Object& node(World& w, Object* parent, const std::string& name, glm::vec3 at = {0, 0, 0}) {
  Object& o = w.create_object(name, parent);
  o.set_layer(k_layer);
  o.transform().set_local_position(at);
  return o;
}

ui::Sprite& picture(Object& o, std::string_view sprite, int depth, glm::vec2 size = {0, 0}) {
  // With no size given the art decides. The sky, the sea and the lines are plain colours, for
  // which size_of() returns zero, so their callers pass a size.
  if (size.x <= 0) size = look::size_of(sprite);
  return o.add<ui::Sprite>(ui::SpriteDesc{.size = size, .depth = depth, .sprite = std::string(sprite)});
}

// A contact volume moved by code: a trigger on a kinematic body.
void contact_volume(Object& o, glm::vec2 size) {
  // Kinematic and without gravity, so physics does not carry the object off the place the code
  // gives it; as a trigger, the box reports a touch without pushing. It is 40 units deep in z,
  // although the field is flat.
  o.add<engine::Body>(engine::BodyDesc{.use_gravity = false, .is_kinematic = true});
  o.add<engine::BoxCollider>(engine::BoxColliderDesc{.size = {size, 40}, .is_trigger = true});
}

// Sets up a bubble trail that does not play on enable, so it waits until it is started. Speeds
// spread from half of up_speed to all of it. The cap of 24 leaves room for the busiest caller, the
// torpedo: 18 a second living 0.9 seconds at most is about 16 at once.
engine::ParticleSystem& trail(World& w, Object& parent, const char* name, glm::vec3 at, glm::vec4 colour,
                              float rate, float up_speed) {
  Object& o = node(w, &parent, name, at);
  return o.add<engine::ParticleSystem>(engine::ParticleSystemDesc{
      .max_particles = 24, .looping = true, .play_on_enable = false, .emission_rate = rate,
      .lifetime_min = 0.5f, .lifetime_max = 0.9f, .speed_min = up_speed * 0.5f, .speed_max = up_speed,
      .min_size = 4, .max_size = 7, .start_color = colour, .start_color_alt = colour,
      .shape = engine::ParticleShape::Cone, .shape_angle = 30, .shape_radius = 2, .size_end = 0.5f,
      .texture = std::string(look::k_bubble_texture), .sorting_order = k_depth_weapon});
}

// Looks the object up by the name build_retro() gives it. The result is null when that object or
// its component does not exist yet, so RetroEffects has to be in the world before a boat or charge
// template is built.
RetroEffects* effects_of(World& w) {
  Object* o = w.find("RetroEffects");
  return o ? o->get<RetroEffects>() : nullptr;
}

// --- the boat templates ---------------------------------------------------------------------

struct BoatKind {
  // Also sets the boat's proportions: boat() scales the contact box, wake, smoke and release
  // points from this picture's size.
  const char* sprite;
  float speed;     // field units a second
  int hits;        // torpedo hits to sink it
  int score;       // for sinking it
  float pitch;     // of its engine's note
  // Adds the Medusa component and paints the boat at depth 2, under the ships at 3.
  bool medusa;
  // Without it boat() leaves LaunchPoint2 unset.
  bool second_release;  // a stern release point too
};

// Indexed by the fleet's kinds.
constexpr std::array<BoatKind, retro_tables::k_kinds> k_boats{{
    {"RetroPTBoat", 120, 1, 100, 1.4f, false, false},
    {"RetroFrigate", 90, 1, 150, 1.2f, false, false},
    {"RetroDestroyer", 80, 2, 250, 1.0f, false, true},
    {"RetroBattleShip", 50, 3, 500, 0.8f, false, true},
    {"RetroCarrier", 45, 3, 600, 0.7f, false, true},
    {"RetroSub", 70, 2, 400, 0.9f, false, false},
    {"RetroMedusaBlue", 40, 1, 0, 1.0f, true, false},
    {"RetroMedusaRed", 55, 1, 0, 1.0f, true, false},
}};

// Fills root with one kind of boat. Offsets are fractions of the picture's size, so they follow
// when the art changes. RetroDestroyer is 28 by 8 art pixels, or 84 by 24 units: its contact box
// is 75.6 by 19.2, its wake sits at (42, -7.2) and its second release point at (25.2, -12).
void boat(World& w, Object& root, const BoatKind& k) {
  root.set_layer(k_layer);
  glm::vec2 size = look::size_of(k.sprite);
  RetroBoat& b = root.add<RetroBoat>();
  if (k.medusa) root.add<Medusa>();
  b.OurSprite = &picture(root, k.sprite, k.medusa ? k_depth_medusa : k_depth_ship);
  // Smaller than the picture, because the corners of the art are clear and a full-sized box would
  // report touches where nothing is drawn.
  contact_volume(root, {size.x * 0.9f, size.y * 0.8f});
  root.add<engine::AudioSource>();
  b.Speed = k.speed;
  b.HitsToSink = k.hits;
  b.SunkScore = k.score;
  b.Pitch = k.pitch;
  b.Medusa = k.medusa;
  b.RetroEffectsObject = effects_of(w);
  // The pictures face left, so the stern is on the right.
  b.ParticleTrail = &trail(w, root, "Wake", {size.x * 0.5f, -size.y * 0.3f, 0}, {0.8f, 0.95f, 1, 0.7f}, 10, 12);
  // On a node of its own at the picture's top edge, so the smoke can be switched as a whole. At 14
  // puffs a second, each living one second at most, about 14 are alive at once, under the cap of
  // 20.
  Object& smoke = node(w, &root, "Smoke", {0, size.y * 0.5f, 0});
  smoke.add<engine::ParticleSystem>(engine::ParticleSystemDesc{
      .max_particles = 20, .play_on_enable = false, .emission_rate = 14, .lifetime_min = 0.6f, .lifetime_max = 1.0f,
      .speed_min = 20, .speed_max = 35, .min_size = 6, .max_size = 10, .start_color = {0.6f, 0.6f, 0.6f, 0.8f},
      .start_color_alt = {0.3f, 0.3f, 0.3f, 0.8f}, .shape = engine::ParticleShape::Cone, .shape_angle = 15,
      .size_end = 1.8f, .sorting_order = k_depth_weapon});
  // A boat starts without smoke. SmokeTrail is given the node and not the particle system, so the
  // node is what gets switched on.
  smoke.set_active(false);
  b.SmokeTrail = &smoke;
  // On the picture's lower edge, below the middle: 9 units under the centre for RetroPTBoat.
  b.LaunchPoint = &node(w, &root, "LaunchPoint", {0, -size.y * 0.5f, 0});
  if (k.second_release) b.LaunchPoint2 = &node(w, &root, "LaunchPoint2", {size.x * 0.3f, -size.y * 0.5f, 0});
}

// --- the charge and effect templates --------------------------------------------------------

void charge(World& w, Object& root) {
  root.set_layer(k_layer);
  // Tells the boats' weapons from the player's side, where the submarine is tagged RetroFriendly
  // and its torpedoes RetroTorpedo.
  root.set_tag(std::string(names::RetroEnemyWeapon));
  RetroDepthCharge& c = root.add<RetroDepthCharge>();
  c.OurSprite = &picture(root, "RetroCharge", k_depth_weapon);
  // The whole picture, 18 by 18 units, with no trimming as on the boats and the submarine.
  contact_volume(root, look::size_of("RetroCharge"));
  root.add<engine::AudioSource>(engine::AudioSourceDesc{.volume = 0.6f});
  c.SFX_Launch = content::retro_sounds::charge_release();
  // 8 units above the centre, just inside the top edge at 9, so the bubbles leave from the top of
  // the charge.
  c.ParticleTrail = &trail(w, root, "Trail", {0, 8, 0}, {0.8f, 0.9f, 1, 0.6f}, 8, 10);
  c.RetroEffectsObject = effects_of(w);
}

// Fills root with one explosion. The type, 0 to 2, picks the sound and is used unchecked as the
// index of the tints, the sizes and the blast pictures, so a further type needs an entry in each
// of them, in the effect names and in the registration loop.
void effect(World& w, Object& root, int type) {
  root.set_layer(k_layer);
  RetroEffect& fx = root.add<RetroEffect>();
  root.add<engine::AudioSource>();
  const glm::vec4 tints[3] = {{1, 0.9f, 0.5f, 1}, {1, 0.6f, 0.6f, 1}, {1, 0.8f, 0.4f, 1}};
  const float sizes[3] = {18, 26, 22};
  switch (type) {
    case 0: fx.SFX_Launch = content::retro_sounds::mine_explosion(); break;
    case 1: fx.SFX_Launch = content::retro_sounds::sub_hit(); break;
    default: fx.SFX_Launch = content::retro_sounds::ship_hit(); break;
  }
  // Covers the whole burst: sparks are emitted for 0.12 seconds and live 0.75 at most, so the last
  // one is gone after about 0.87.
  fx.Duration = 0.9f;
  Object& burst = node(w, &root, "Burst");
  auto i = static_cast<std::size_t>(type);
  // 220 sparks a second for 0.12 seconds come to about 26, within the cap of 32.
  burst.add<engine::ParticleSystem>(engine::ParticleSystemDesc{
      .max_particles = 32, .duration = 0.12f, .looping = false, .play_on_enable = false, .emission_rate = 220,
      .lifetime_min = 0.35f, .lifetime_max = 0.75f, .speed_min = 40, .speed_max = 110, .min_size = sizes[i] * 0.6f,
      .max_size = sizes[i], .start_color = tints[i], .start_color_alt = {1, 1, 1, 1},
      .shape = engine::ParticleShape::Sphere, .shape_radius = 4, .drag = 2.5f, .size_end = 0.3f,
      .texture = std::string(look::k_blast_textures[i]), .sorting_order = k_depth_weapon,
      // The sparks of a torpedo meeting a charge fly into whatever passes.
      .collide = type == 0, .collision_mask = engine::layer_bit(k_layer)});
  // The explosions paint over everything in the field but the HUD.
  RenderQueue& rq = burst.add<RenderQueue>();
  rq.renderQueue = 3000;
  rq.ParticlesInForeground = true;
}

// --- the scene ------------------------------------------------------------------------------

// `at` is where the text starts (left), ends (right) or is centred.
ui::Label& label(World& w, Object& parent, const char* name, glm::vec2 at, float size, ui::Align align,
                 const std::string& text, ui::Colour colour, float width = 260) {
  // The node sits at the middle of the text box, so a left or right edge is moved by half the
  // width. SCORE starts at -490 in a box 120 wide, which puts its node at -430; HULL ends at 440,
  // which puts its node at 380. Centred text needs no shift.
  if (align == ui::Align::Left) at.x += width * 0.5f;
  if (align == ui::Align::Right) at.x -= width * 0.5f;
  Object& o = node(w, &parent, name, {at, 0});
  return o.add<ui::Label>(ui::LabelDesc{.size = {width, size * 1.25f}, .colour = colour, .depth = k_depth_hud,
                                        .text = text, .font = "", .font_size = size, .align = align});
}

ui::Button& button(World& w, Object& parent, const char* name, glm::vec2 at, glm::vec2 size, const char* sprite,
                   Object& game, std::string_view down, std::string_view up) {
  Object& o = node(w, &parent, name, {at, 0});
  // Press and release both go to the game object, each under its own handler name, which is how a
  // button can act for as long as it is held.
  engine::Ref<Object> target(&game);
  return o.add<ui::Button>(ui::ButtonDesc{.size = size, .depth = k_depth_hud, .sprite = sprite,
                                          .on_down = {target, std::string(down)},
                                          .on_up = {target, std::string(up)}});
}

void build_retro(World& w) {
  auto* uis = w.system<ui::UiSystem>();
  // Without a UI system no atlas is filled, yet the rest still builds, because the sizes come from
  // the art itself. fill() also accepts a null renderer.
  if (uis != nullptr) {
    uis->sorting_layers().add(names::RetroEnemyWeapon);
    look::fill(uis->atlas(), engine::renderer(w));
  }

  Object& field = node(w, nullptr, "RetroField");
  Object& cam = node(w, &field, "RetroCamera");
  // Half the height of the view: y runs from -384 to 384, and the 1024 wide field from x -512 to
  // 512.
  cam.add<ui::UiCamera>(ui::UiCameraDesc{.orthographic_size = 384});
  cam.add<ui::FrameCamera>();

  // The field: sky, the sea in lane bands, the seabed, the water line and the torpedo line.
  picture(node(w, &field, "Sky", {0, 311, 0}), "RetroSky", k_depth_back, {1024, 146});
  // Centred at -73 and 622 high, it spans -384 to 238; the sky, 146 high around 311, goes on from
  // 238 to 384, so the two meet without a gap.
  picture(node(w, &field, "Sea", {0, -73, 0}), "RetroSea", k_depth_back, {1024, 622});
  // Lanes are 20 units apart and each second one is painted, giving stripes of equal width. Lane 0
  // covers y 16 to 36 and lane 10 covers 216 to 236, just below the water line at 238.
  for (int lane = 0; lane <= 10; lane += 2)
    picture(node(w, &field, "LaneBand" + std::to_string(lane), {0, 20.0f * static_cast<float>(lane) + 26, 0}),
            "RetroSeaBand", k_depth_back, {1024, 20});
  picture(node(w, &field, "Seabed", {0, -378, 0}), "RetroSeabed", k_depth_lines, {1024, 12});
  Object& water_line = node(w, &field, "WaterLine", {0, 238, 0});
  picture(water_line, "RetroWaterLine", k_depth_lines, {1024, 4});
  // 18 units below the water line. Both lines are kept in variables because the game controller is
  // given them further down.
  Object& torp_line = node(w, &field, "MaxTorpLine", {0, 220, 0});
  picture(torp_line, "RetroTorpLine", k_depth_lines, {1024, 2});

  // The pools and the objects they copy; the copies are made when the pools start.
  Object& effects = node(w, &field, "RetroEffects");
  // Has to come before the charge and ship templates, which find this component through
  // effects_of() while they are being built.
  effects.add<RetroEffects>();
  // Builds each template by its registered name, with no rotation, at a place far outside the
  // view.
  for (std::string_view n : names::effects) w.create(n, k_template_place, {1, 0, 0, 0}, &field);
  Object& charges = node(w, &field, "RetroChargePool");
  charges.add<RetroChargePool>();
  w.create(names::ChargeTemplate, k_template_place, {1, 0, 0, 0}, &field);
  Object& ships = node(w, &field, "RetroShipsPool");
  RetroShipsPool& pool = ships.add<RetroShipsPool>();
  for (std::string_view n : names::ship_templates) w.create(n, k_template_place, {1, 0, 0, 0}, &field);

  // The submarine and its four tubes.
  Object& sub = node(w, &field, "RetroSubmarine", {0, RetroGame::k_sub_y, 0});
  sub.set_tag(std::string(names::RetroFriendly));
  sub.add<RetroSub>();
  glm::vec2 sub_size = look::size_of("RetroPlayerSub");
  picture(sub, "RetroPlayerSub", k_depth_sub);
  contact_volume(sub, {sub_size.x * 0.9f, sub_size.y * 0.8f});
  // A child of the submarine, so it moves along with it; 12 + 6 = 18 units above the centre, clear
  // of the hull. All the tubes share it.
  Object& launch = node(w, &sub, "LaunchPoint", {0, sub_size.y * 0.5f + 6, 0});

  Object& game_obj = node(w, &field, "RetroGame");
  RetroGame& game = game_obj.add<RetroGame>();
  game_obj.add<engine::AudioSource>();
  game.SFX_GameOver = content::retro_sounds::game_over();
  // The scene's looping track, in the music group; the controller fades it at the game over.
  Object& music_obj = node(w, &field, "Music");
  Music& music = music_obj.add<Music>();
  music.asource = &music_obj.add<engine::AudioSource>();
  // The controller and the music component get the same track, so the one that is faded is the one
  // that plays.
  music.Track = game.Sfx_background = content::feel_sounds::music_retro();
  game.SubObject = &sub;
  game.ShipPoolObject = &pool;
  game.WaterLine = &water_line;
  game.MaxTorpLine = &torp_line;
  for (int i = 0; i < RetroGame::k_tubes; ++i) {
    // Children of the field and not of the submarine, so a torpedo under way does not shift
    // sideways when the submarine steers. They are made once, and wait at the parking place.
    Object& t = node(w, &field, "RetroTorpedo" + std::to_string(i), RetroTorpedo::k_parking);
    t.set_tag(std::string(names::RetroTorpedo));
    RetroTorpedo& torp = t.add<RetroTorpedo>();
    torp.OurSprite = &picture(t, "RetroTorpedo", k_depth_weapon);
    contact_volume(t, look::size_of("RetroTorpedo"));
    t.add<engine::AudioSource>(engine::AudioSourceDesc{.volume = 0.7f});
    torp.SFX_Launch = content::retro_sounds::torpedo_launch();
    // At the tail: the picture is 24 units high, so its lower edge is 12 below the centre.
    torp.ParticleTrail = &trail(w, t, "Bubbles", {0, -12, 0}, {0.85f, 0.95f, 1, 0.8f}, 18, 14);
    torp.LaunchPoint = &launch;
    torp.RetroEffectsObject = effects.get<RetroEffects>();
    // The array needs a slot for each of the k_tubes torpedoes.
    game.Torpedoes[static_cast<std::size_t>(i)] = &torp;
  }

  // The HUD in its retro layout: score, torpedoes ready and the health number.
  // The totals are reset before the HUD first shows them.
  node(w, &field, "Score").add<Score>();
  Object& hud_obj = node(w, &field, "HUD");
  Hud& hud = hud_obj.add<Hud>();
  hud.RetroHUD = true;
  const ui::Colour caption = ui::rgba32(120, 200, 255), value = ui::rgba32(255, 230, 90);
  label(w, hud_obj, "ScoreCaption", {-490, 350}, 22, ui::Align::Left, "SCORE", caption, 120);
  // The counts start as empty text, and Hud is handed the labels to fill in; the captions beside
  // them stay fixed.
  hud.ScoreCount = &label(w, hud_obj, "ScoreCount", {-400, 350}, 30, ui::Align::Left, "", value, 220);
  label(w, hud_obj, "TorpedoCaption", {-490, 312}, 22, ui::Align::Left, "TUBES", caption, 120);
  hud.TorpedohudCount = &label(w, hud_obj, "TorpedohudCount", {-400, 312}, 30, ui::Align::Left, "", value, 60);
  label(w, hud_obj, "HealthCaption", {440, 350}, 22, ui::Align::Right, "HULL", caption, 120);
  hud.HealthCount = &label(w, hud_obj, "HealthCount", {490, 350}, 30, ui::Align::Right, "", value, 60);

  // The level label fades itself out each time it is shown.
  Object& level = node(w, &field, "LevelLabel", {0, 60, 0});
  auto& text = level.add<engine::TextMesh>(engine::TextMeshDesc{.text = "Level 1", .size = 64, .sorting_order = k_depth_banner});
  level.add<FadeTextMesh>().textmesh = &text;
  // Hidden only after its text and fade are joined up, so it is complete when the controller first
  // shows it.
  level.set_active(false);
  game.Level_object = &level;

  Object& over = node(w, &field, "GameOver", {0, 0, 0});
  // label() paints at the HUD's depth of 20; raising this one to 30 puts it over the counts and
  // buttons. Its node is a child of GameOver, so switching that object shows or hides the text.
  label(w, over, "Text", {0, 0}, 96, ui::Align::Centre, "GAME OVER", ui::rgba32(255, 70, 60), 800)
      .set_depth(k_depth_banner);
  over.set_active(false);
  game.gameover_object = &over;

  // The on-screen controls: held buttons to steer, and the fire button whose picture shows
  // whether a tube is ready.
  game.LeftButton = &button(w, field, "LeftButton", {-440, -330}, {84, 77}, "RetroButtonLeft", game_obj,
                            names::OnLeftPressed, names::OnLeftReleased).object();
  // The two steering buttons are handed over as objects, the fire button below as the button
  // itself. Their 84 by 77 units are the 12 by 11 art at 7 units a pixel, so the picture keeps its
  // proportions.
  game.RightButton = &button(w, field, "RightButton", {-340, -330}, {84, 77}, "RetroButtonRight", game_obj,
                             names::OnRightPressed, names::OnRightReleased).object();
  // 14 by 13 art pixels at 8 units each. ButtonFireOff has the same number of pixels, so changing
  // between the two pictures needs no new size.
  game.Fire1Button = &button(w, field, "FireButton", {430, -322}, {112, 104}, "ButtonFireOn", game_obj,
                             names::OnFirePressed, names::OnFireReleased);
}

// Built during static start-up, which hands the catalogue this callback. The names given here have
// to be the ones that build_retro() creates the templates by.
content::Registration reg([](engine::Catalogue& c) {
  c.add_scene(std::string(names::RetroGame), build_retro);
  // One index picks both the template name and the row of k_boats, so the two lists must keep the
  // same order. Each builder captures k by value, since it runs after the loop variable is gone.
  for (int k = 0; k < retro_tables::k_kinds; ++k)
    c.add_template(std::string(names::ship_templates[static_cast<std::size_t>(k)]),
                   [k](World& w, Object& root) { boat(w, root, k_boats[static_cast<std::size_t>(k)]); });
  c.add_template(std::string(names::ChargeTemplate), charge);
  // t is the explosion type, so names::effects has to list mine, submarine hit and ship hit in the
  // order effect() expects.
  for (int t = 0; t < 3; ++t)
    c.add_template(std::string(names::effects[static_cast<std::size_t>(t)]),
                   [t](World& w, Object& root) { effect(w, root, t); });
});

}  // namespace
