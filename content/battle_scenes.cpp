// The two battle scenes, "gamescene" (Classic) and "gamesceneMayhem", and the templates a battle
// creates by name: "Level", "Tigerfish" and the six pool items.
#include <array>
#include <string>

#include "content/air_war.h"
#include "content/battle_look.h"
#include "content/battle_palette.h"
#include "content/battle_sounds.h"
#include "content/catalogue.h"
#include "content/crates.h"
#include "content/feel_sounds.h"
#include "content/fleet_weapons.h"
#include "content/ui_skin.h"
#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/math/rotation.h"
#include "engine/physics/body.h"
#include "engine/render/light.h"
#include "engine/render/mesh.h"
#include "engine/physics/physics.h"
#include "engine/render/camera_component.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_system.h"
#include "engine/render/text_mesh.h"
#include "engine/ui/ui.h"
#include "game/air/dressing.h"
#include "game/air/fade_text_mesh.h"
#include "game/air/names.h"
#include "game/battle/autopilot.h"
#include "game/battle/feedback.h"
#include "game/battle/game.h"
#include "game/battle/layers.h"
#include "game/battle/level_banner.h"
#include "game/battle/names.h"
#include "game/battle/pause.h"
#include "game/battle/pool_effect.h"
#include "game/battle/pool_manager.h"
#include "game/battle/score.h"
#include "game/battle/submarine.h"
#include "game/fleet/names.h"
#include "game/shell/music.h"
#include "game/shell/my_ui_root.h"
#include "game/shell/secured_store.h"

namespace {

using engine::Object;
using engine::World;
namespace ui = engine::ui;
namespace look = content::look;
namespace names = battle::names;


// Pool sizes: enough for the busiest Mayhem level, so a take-over of a live effect is rare.
constexpr std::array<int, PoolManager::kPools> k_pool_sizes{/*ChargeExplosion*/ 10, /*Flak*/ 12,
                                                            /*Bullet*/ 12, /*Flash*/ 4,
                                                            /*Shell*/ 8, /*ShipExplosion*/ 8};

Object& child(World& w, Object& parent, const char* name, glm::vec3 local_pos = {0, 0, 0}) {
  Object& o = w.create_object(name, &parent);
  o.transform().set_local_position(local_pos);
  o.set_layer(parent.layer());
  return o;
}

// --- UI -------------------------------------------------------------------------------------

void fill_hud_atlas(World& w) {
  auto* uis = w.system<ui::UiSystem>();
  if (uis == nullptr) return;
  ui::Atlas& a = uis->atlas();
  content::ui_skin::fill(w, a, w.system<engine::RenderSystem>());
  auto solid = [&](const char* name, ui::Colour c) {
    if (!a.contains(name)) a.add(name, ui::SpriteFrame{.tint = c, .placeholder = true});
  };
  solid("hud_bar_back", ui::rgba32(10, 24, 38, 200));
  solid("hud_bar_health", ui::rgba32(90, 210, 120));
  solid("hud_bar_convoy", ui::rgba32(230, 90, 60));
  solid("hud_panel", ui::rgba32(6, 18, 30, 190));
  solid("hud_plate", ui::rgba32(6, 18, 30, 225));
  solid("button_health", ui::rgba32(60, 170, 90, 230));
  solid("button_health_off", ui::rgba32(60, 80, 70, 160));
  solid("button_mine", ui::rgba32(200, 150, 40, 230));
  solid("button_mine_off", ui::rgba32(90, 80, 60, 160));
  solid("button_pause", ui::rgba32(220, 230, 240, 220));
  solid("button_resume", ui::rgba32(40, 140, 90, 240));
  solid("button_menu", ui::rgba32(40, 80, 130, 240));
  for (int r = 0; r <= 11; ++r)
    solid(("Rank" + std::to_string(r)).c_str(), ui::rgba32(200 - 8 * r, 170 + 6 * r, 60 + 15 * r));
}

ui::Label& label(World& w, Object& parent, const char* name, glm::vec2 at, float size, ui::Align align,
                 const std::string& text = "", ui::Colour colour = {1, 1, 1, 1}, float width = 300) {
  Object& o = child(w, parent, name, {at, 0});
  return o.add<ui::Label>(ui::LabelDesc{.size = {width, size * 1.25f}, .colour = colour, .depth = 5, .text = text,
                                        .font_size = size, .align = align});
}

struct Hud_objects {
  Object* root = nullptr;
  Object* edge_flash = nullptr;
  Object* camera = nullptr;
  Object* health_button = nullptr;
  Object* mine_button = nullptr;
  Object* gameover = nullptr;
  Object* convoyover = nullptr;
};

Hud_objects build_hud(World& w, Object& game, Object& pause_obj) {
  fill_hud_atlas(w);
  Hud_objects out;
  Object& root = w.create_object("UI Root");
  root.set_layer(engine::k_ui_layer);
  root.add<MyUIRoot>();
  out.root = &root;
  Object& cam = child(w, root, "UICamera");
  cam.add<ui::UiCamera>(ui::UiCameraDesc{.orthographic_size = 1, .depth = 10});
  out.camera = &cam;

  Object& hud_obj = child(w, root, "HUD");
  Hud& hud = hud_obj.add<Hud>();
  Object& score_obj = child(w, root, "Score");
  Score& score = score_obj.add<Score>();

  // Dark plates behind the top corners' figures, so that they read against a bright sky.
  auto plate = [&](const char* name, glm::vec2 at, glm::vec2 size) {
    child(w, hud_obj, name, {at, 0}).add<ui::Sprite>(ui::SpriteDesc{.size = size, .depth = 3, .sprite = "hud_plate"});
  };
  plate("TopLeftPlate", {-323, 330}, {366, 96});
  plate("TopRightPlate", {266, 335}, {372, 78});

  // Top left: rank badge, score, torpedoes ready.
  Object& badge = child(w, hud_obj, "RankBadge", {-478, 346, 0});
  score.RankSprite = &badge.add<ui::Sprite>(ui::SpriteDesc{.size = {44, 44}, .depth = 4, .sprite = "Rank0"});
  hud.ScoreCount = &label(w, hud_obj, "ScoreCount", {-300, 346}, 36, ui::Align::Left);
  label(w, hud_obj, "TorpedoCaption", {-380, 306}, 22, ui::Align::Left, "TORPEDOES", ui::rgba32(150, 190, 220), 140);
  hud.TorpedohudCount = &label(w, hud_obj, "TorpedohudCount", {-270, 306}, 26, ui::Align::Left, "", {1, 1, 1, 1}, 60);

  // Top right: health and convoy bars, then the pause button in the corner.
  label(w, hud_obj, "HealthCaption", {140, 350}, 20, ui::Align::Right, "HULL", ui::rgba32(150, 190, 220), 100);
  Object& hb = child(w, hud_obj, "HealthSlider", {320, 350, 0});
  hud.HealthSlider = &hb.add<ui::ProgressBar>(ui::ProgressBarDesc{
      .size = {240, 20}, .depth = 4, .value = 1, .background = "hud_bar_back", .foreground = "hud_bar_health"});
  label(w, hud_obj, "ConvoyCaption", {140, 318}, 20, ui::Align::Right, "ESCAPED", ui::rgba32(150, 190, 220), 100);
  Object& cb = child(w, hud_obj, "ConvoySlider", {320, 318, 0});
  hud.ConvoySlider = &cb.add<ui::ProgressBar>(ui::ProgressBarDesc{
      .size = {240, 20}, .depth = 4, .value = 0, .background = "hud_bar_back", .foreground = "hud_bar_convoy"});
  Object& pb = child(w, hud_obj, "PauseButton", {482, 346, 0});
  pb.add<ui::Button>(ui::ButtonDesc{.size = {52, 52}, .depth = 6, .sprite = "button_pause",
                                    .on_click = {engine::Ref<Object>(&pause_obj), names::OnPausePressed}});

  // Bottom corners: the health crate and mine launchers, high enough for their captions.
  Object& health = child(w, hud_obj, "HealthButton", {-448, -296, 0});
  health.add<ui::Button>(ui::ButtonDesc{.size = {112, 112}, .depth = 6, .sprite = "button_health",
                                        .disabled_sprite = "button_health_off", .interactable = false,
                                        .on_click = {engine::Ref<Object>(&game), names::OnLaunchHealthCreatePressed}});
  label(w, health, "Caption", {0, -68}, 18, ui::Align::Centre, "REPAIR", ui::rgba32(170, 230, 180), 112);
  out.health_button = &health;
  Object& mine = child(w, hud_obj, "MineButton", {448, -296, 0});
  mine.add<ui::Button>(ui::ButtonDesc{.size = {112, 112}, .depth = 6, .sprite = "button_mine",
                                      .disabled_sprite = "button_mine_off", .interactable = false});
  label(w, mine, "Caption", {0, -68}, 18, ui::Align::Centre, "MINES", ui::rgba32(240, 210, 140), 112);
  out.mine_button = &mine;

  // The pause panel and the two end-of-battle banners, hidden until needed.
  Object& panel = child(w, root, "PausePanel");
  panel.add<ui::Sprite>(ui::SpriteDesc{.size = {1024, 768}, .depth = 20, .sprite = "hud_panel"});
  label(w, panel, "Text", {0, 110}, 72, ui::Align::Centre, "PAUSED").set_depth(21);
  label(w, panel, "Hint", {0, 40}, 26, ui::Align::Centre, "tap RESUME or press P to dive back in").set_depth(21);
  // The panel covers the pause button, so it carries its own way back, and one to the menu.
  auto panel_button = [&](const char* name, glm::vec2 at, const char* sprite, const char* text, const char* message) {
    Object& b = child(w, panel, name, {at, 0});
    b.add<ui::Button>(ui::ButtonDesc{.size = {260, 76}, .depth = 22, .sprite = sprite,
                                     .on_click = {engine::Ref<Object>(&pause_obj), message}});
    label(w, b, "Caption", {0, 0}, 32, ui::Align::Centre, text, {1, 1, 1, 1}, 260).set_depth(23);
  };
  panel_button("ResumeButton", {-150, -60}, "button_resume", "RESUME", names::OnResumePressed);
  panel_button("MenuButton", {150, -60}, "button_menu", "MENU", names::OnMenuPressed);
  pause_obj.get<Pause>()->PausePanel = &panel;

  // The hull-hit flash: over the battle, under the panels.
  Object& flash = child(w, root, "EdgeFlash");
  flash.add<ui::Sprite>(ui::SpriteDesc{.size = {1024, 768}, .colour = {1, 1, 1, 0}, .depth = 1, .sprite = "hud_edge_flash"});
  out.edge_flash = &flash;

  Object& go = child(w, root, "GameOver", {0, 60, 0});
  label(w, go, "Text", {0, 0}, 96, ui::Align::Centre, "GAME OVER", ui::rgba32(255, 90, 70)).set_depth(15);
  go.set_active(false);
  out.gameover = &go;
  Object& co = child(w, root, "ConvoyLost", {0, -40, 0});
  label(w, co, "Text", {0, 0}, 40, ui::Align::Centre, "FIVE SHIPS GOT THROUGH", ui::rgba32(255, 200, 120))
      .set_depth(15);
  co.set_active(false);
  out.convoyover = &co;
  return out;
}

// --- feedback and music ---------------------------------------------------------------------

// Under the controller, which stays at the origin: the "+N" labels and the bursts are placed in
// world units, and they are the battle's own children rather than objects of the battle.
void build_feel(World& w, Object& game_obj, const Hud_objects& hud, bool mayhem) {
  Object& fb_obj = child(w, game_obj, "Feedback");
  Feedback& fb = fb_obj.add<Feedback>();
  fb.asource = &fb_obj.add<engine::AudioSource>();
  fb.EdgeFlash = hud.edge_flash->get<ui::Sprite>();
  fb.Sfx_Alarm = content::feel_sounds::hull_alarm();
  fb.Sfx_LevelUp = content::feel_sounds::level_up();
  fb.Sfx_Escaped = content::feel_sounds::ship_escaped();
  fb.Sfx_Splash = content::sounds::splash();
  fb.Sfx_Button = content::feel_sounds::hud_click();
  for (std::size_t i = 0; i < Feedback::k_popups; ++i) {
    Object& p = child(w, fb_obj, "Points");
    fb.Popups[i] = &p.add<engine::TextMesh>(engine::TextMeshDesc{.text = "+0", .color = {1, 0.88f, 0.35f, 1}, .size = 3.5f});
    p.set_active(false);
  }
  for (std::size_t i = 0; i < Feedback::k_bursts; ++i) {
    Object& b = child(w, fb_obj, "SinkingBurst");
    look::sinking_burst(w, b);
    b.add<engine::AudioSource>(engine::AudioSourceDesc{.clip = content::sounds::explosion_near()});
    b.set_active(false);
    fb.Bursts[i] = &b;
  }

  Object& music_obj = child(w, game_obj, "Music");
  Music& music = music_obj.add<Music>();
  music.asource = &music_obj.add<engine::AudioSource>();
  music.Track = mayhem ? content::feel_sounds::music_mayhem() : content::feel_sounds::music_classic();
}

// --- the scene ------------------------------------------------------------------------------

// What a battle spawns in play, and about as many of each as a busy battle has out at once. They
// are built (and the sounds they carry made) while the scene loads and wait to be handed out, so
// that play itself builds nothing; a battle that needs more builds the rest when it first does.
struct Prewarm {
  const char* name;
  int count;
};
constexpr Prewarm k_prewarm[] = {
    {names::Tigerfish, 8},
    {names::Level, 1},
    {names::ship_ptboat, 4},
    {names::ship_frigate, 4},
    {names::ship_destroyer, 4},
    {names::ship_ptboat2, 4},
    {names::ship_destroyer2, 3},
    {names::ship_cargo, 3},
    {names::ship_destroyer3, 3},
    {names::ship_ptboat3, 4},
    {names::ship_SubU212, 2},
    {fleet::names::depthcharge, 10},
    {fleet::names::AT4Shell, 4},
    {fleet::names::Flame, 4},
    {fleet::names::tigerfishPT, 6},
    {fleet::names::tigerfishPT2, 4},
    {fleet::names::Escaped, 2},
    {air::names::zero, 3},
    {air::names::P51, 1},
    {air::names::HealthCrate, 1},
    {air::names::healthexplosion, 1},
    {air::names::ConvoyCrate, 1},
    {air::names::ConvoyHeal, 1},
    {air::names::Mine, 6},
    {air::names::MineSplash, 3},
    {air::names::SplashEffect, 4},
    {air::names::Debris, 48},
};

void prewarm_battle(World& w) {
  for (const Prewarm& p : k_prewarm) w.prewarm(p.name, p.count);
}

void build_battle(World& w, bool mayhem) {
  // The mode comes from the secured store, which the menu writes before loading; a scene started
  // on its own says which mode it is.
  if (Vaultrix::GetInt("Mayhem", 0) != (mayhem ? 1 : 0)) Vaultrix::SetInt("Mayhem", mayhem ? 1 : 0);

  look::dress_battle(w, mayhem);

  // The camera sits at depth 19.92, high enough and tilted down so that the twelve lanes (depth 70
  // to 190) fill the torpedo area below the split line and the sky above it is the deck gun's.
  Object& cam = w.create_object("Main Camera");
  cam.transform().set_position(look::k_camera_at);
  cam.transform().set_rotation(engine::math::euler(look::k_camera_pitch, 0, 0));
  // It draws the sky backdrop too, behind everything else, where nothing else covers it.
  engine::CameraDesc lens{.fov_y_degrees = look::k_camera_fov, .near_clip = 0.3f, .far_clip = 900,
                          .clear_color = glm::vec4(look::palette(mayhem).haze, 1)};
  cam.add<engine::CameraComponent>(lens);
  cam.add<MyCamera>();

  Object& sea = w.create_object("Sea");
  sea.set_layer(k_layer_sea);
  look::sea_surface(w, sea);
  // Around the battle: gulls overhead, a horn far off, the wash of the sea.
  for (auto [name, clip, volume] : {std::tuple{"Gulls", content::sounds::gulls(), 0.35f},
                                    std::tuple{"DistantHorn", content::sounds::distant_horn(), 0.25f},
                                    std::tuple{"SeaWash", content::sounds::sea_wash(), 0.3f}}) {
    Object& ambient = w.create_object(name, &sea);
    ambient.add<engine::AudioSource>(engine::AudioSourceDesc{.volume = volume});
    ambient.add<PlaySound>().SFX_ToPlay = clip;
  }
  look::optimise_if_asked(w);
  Object& surface = w.create_object("SeaSurface");
  surface.set_layer(k_layer_sea);
  surface.add<engine::PlaneCollider>();
  // Torpedoes run at the surface and pass through each other; everything else meets the sea.
  if (auto* physics = w.system<engine::PhysicsWorld>()) {
    physics->set_layer_collision(k_layer_torpedo, k_layer_sea, false);
    physics->set_layer_collision(k_layer_torpedo, k_layer_torpedo, false);
  }
  content::fleet_weapons::set_collisions(w);

  Object& game_obj = w.create_object("Game");
  Game& game = game_obj.add<Game>();
  game_obj.add<engine::AudioSource>();
  game.Sfx_gameover = content::sounds::game_over();

  Object& pause_obj = w.create_object("Pause");
  pause_obj.add<Pause>();

  Hud_objects hud = build_hud(w, game_obj, pause_obj);
  game.gameover_object = hud.gameover;
  game.convoyover_object = hud.convoyover;
  game.HealthButton = hud.health_button->get<ui::Button>();
  game.MineButton = hud.mine_button->get<ui::Button>();
  build_feel(w, game_obj, hud, mayhem);

  Object& pools = w.create_object("PoolManager");
  PoolManager& pm = pools.add<PoolManager>();
  pm.MaxInPool = k_pool_sizes;

  // The submarine lies in the foreground under the sea; the arrow at its bow shows the aim.
  Object& sub_obj = w.create_object("Sub");
  sub_obj.transform().set_position({0, -1.2f, 48});
  look::player_submarine(w, sub_obj);
  Sub& sub = sub_obj.add<Sub>();
  sub.uiCamera = hud.camera;
  sub.FireHealthButton = hud.health_button;
  sub.FireMineButton = hud.mine_button;
  Object& arrow = w.create_object("arrow");
  arrow.transform().set_position({0, 0.4f, 58});
  look::aiming_arrow(w, arrow);

  content::air_war::dress(w, sub_obj);
  // The mine launcher takes over the mine button; the health button stays the controller's.
  content::crates::equip_battle(w, {.game = &game_obj, .submarine = &sub_obj, .health_button = hud.health_button,
                                    .mine_button = hud.mine_button});
  prewarm_battle(w);
}

// --- templates ------------------------------------------------------------------------------

void level_banner(World& w, Object& root) {
  root.transform().set_position({0, 12, 60});
  Level& level = root.add<Level>();
  Object& text = child(w, root, "Text");
  level.TMPText = &text.add<engine::TextMesh>(engine::TextMeshDesc{
      .text = "Level", .color = {1.0f, 0.86f, 0.35f, 1}, .size = 4.5f});
  // The words fade while the banner flies; the banner itself goes when it reaches the camera.
  text.add<FadeTextMesh>().textmesh = level.TMPText;
}

void torpedo(World& w, Object& root) {
  root.set_layer(k_layer_torpedo);
  root.set_tag("Torpedo");
  root.add<Torpedo>();
  look::torpedo(w, root);
  root.add<engine::AudioSource>(engine::AudioSourceDesc{
      .clip = content::sounds::torpedo_launch(), .volume = 0.8f, .play_on_enable = true});
  // Pushed once at launch, it runs on at that speed: no gravity, no drag, sweeping so that a fast
  // run cannot skip a thin hull.
  root.add<engine::Body>(engine::BodyDesc{.mass = 1, .use_gravity = false, .drag = 0, .angular_drag = 0,
                                          .freeze = engine::Freeze::Rotation, .continuous = true});
  root.add<engine::CapsuleCollider>(engine::CapsuleColliderDesc{.radius = 0.45f, .height = 6.5f, .direction = engine::Axis::X});
}

// An explosion's bang: near the camera the sharp one, further off the dull one.
void bang(Object& root) {
  auto& source = root.add<engine::AudioSource>();
  auto& ds = root.add<DetonatorSound>();
  ds.nearSounds = {content::sounds::explosion_near()};
  ds.farSounds = {content::sounds::explosion_far()};
  ds._soundComponent = &source;
}

// A scrap of hull thrown out by a ship's explosion; it falls and is gone in a few seconds. It
// touches nothing: wreckage decides no hit.
void debris(World& w, Object& root) {
  static engine::MeshPtr m = engine::MeshBuilder().box({0.9f, 0.35f, 0.6f}, {0.18f, 0.17f, 0.16f, 1}).build("debris");
  root.add<engine::MeshRenderer>(engine::MeshRendererDesc{.mesh = m});
  root.add<engine::Body>(engine::BodyDesc{.mass = 0.2f});
  (void)w;
}

void pool_item(World& w, Object& root, PoolName kind) {
  switch (kind) {
    case PoolName::ChargeExplosion:
      look::water_burst(w, root);
      bang(root);
      root.add<PoolEffect>().burst = 40;
      break;
    case PoolName::ShipExplosion: {
      look::fireball(w, root);
      bang(root);
      root.add<PoolEffect>().burst = 60;
      auto& spray = root.add<DetonatorSpray>();
      spray.sprayObject = air::names::Debris;
      spray.count = 8;
      spray.startingRadius = 1.5f;
      spray.minScale = 0.5f;
      spray.maxScale = 1.4f;
      spray.velocity = {9, 14, 9};
      spray.upwardsBias = 2.5f;  // more up than out
      spray.duration = 2.5f;
      // Its pieces are its children until they go; room for two sprays' worth, should the
      // explosion be called again before the last pieces have gone.
      root.transform().reserve_children(static_cast<std::size_t>(root.transform().child_count() + 2 * spray.count));
      break;
    }
    case PoolName::Flak:
      content::air_war::flak_item(w, root);
      break;
    case PoolName::Flash:
      root.add<PoolEffect>();
      content::fleet_weapons::flash_item(w, root);
      break;
    case PoolName::Bullet:
      content::air_war::bullet_item(w, root);
      break;
    case PoolName::Shell:
      root.add<PoolEffect>();
      content::fleet_weapons::shell_item(w, root);
      break;
    case PoolName::MAXPOOLS: break;
  }
}

content::Registration reg([](engine::Catalogue& c) {
  c.add_scene(names::gamescene, [](World& w) { build_battle(w, false); });
  c.add_scene(names::gamesceneMayhem, [](World& w) { build_battle(w, true); });
  c.add_template(names::Level, level_banner);
  c.add_template(air::names::Debris, debris);
  c.add_template(names::Tigerfish, torpedo);
  for (int i = 0; i < PoolManager::kPools; ++i) {
    auto kind = static_cast<PoolName>(i);
    c.add_template(std::string(pool_name_text(kind)), [kind](World& w, Object& root) { pool_item(w, root, kind); });
  }
});

}  // namespace
