// One running game: clock, random, scenes, templates, objects, input, screen, settings, log and
// the engine systems. The run loop (or a test) owns it and calls frame() once per frame.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/clock.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/core/ref.h"
#include "engine/core/settings.h"
#include "engine/core/system.h"

namespace engine {

struct WorldDesc {
  std::filesystem::path data_dir;  // empty: the per-user default
  std::uint64_t seed = 0;          // 0: seeded from the clock
  LogDesc log{};                   // its file defaults to data_dir/brinewake.log when console is on
  bool log_to_file = true;
  std::string device_id;           // empty: the engine's own identifier
  bool read_only = false;          // writes nothing to data_dir, not even the folder itself
  Screen screen{};
};

using TemplateBuilder = std::function<void(World&, Object& root)>;
using SceneBuilder = std::function<void(World&)>;

// The templates and scenes that content registers by name. Shared between worlds.
class Catalogue {
 public:
  void add_template(std::string name, TemplateBuilder b) { templates_[std::move(name)] = std::move(b); }
  void add_scene(std::string name, SceneBuilder b) { scenes_[std::move(name)] = std::move(b); }
  const TemplateBuilder* find_template(std::string_view name) const;
  const SceneBuilder* find_scene(std::string_view name) const;
  std::vector<std::string> scene_names() const;
  std::vector<std::string> template_names() const;

 private:
  std::map<std::string, TemplateBuilder, std::less<>> templates_;
  std::map<std::string, SceneBuilder, std::less<>> scenes_;
};

// What a tree a template built looked like when it was built, kept on its root so that the world
// can hand the tree out again after it is destroyed instead of building a new one.
struct TemplateInstance {
  const TemplateBuilder* builder = nullptr;
  bool reusable = true;  // false once part of the tree was lost, moved or changed in make-up
  struct Member {
    Object* object = nullptr;
    Transform* parent = nullptr;  // within the tree; none for the root
    std::string name, tag;
    int layer = 0;
    bool active = true;
    glm::vec3 position{0};
    glm::quat rotation{1, 0, 0, 0};
    glm::vec3 scale{1};
    bool survives_load = false;
    std::size_t components = 0;
    std::vector<bool> enabled;
  };
  // Which parts of the root's place the template set itself (the rest comes from create()).
  bool own_position = false, own_rotation = false, own_scale = false;
  std::vector<Member> members;  // the root first, then the others in the order they were made
  // The handles of the tree's objects and components as built, and who has each one now.
  struct Key {
    std::uint32_t index = 0, generation = 0;
    Tracked* now = nullptr;
  };
  std::vector<Key> keys;
  struct Delay {
    std::size_t member = 0;
    float seconds = 0;
  };
  std::vector<Delay> delays;               // destruction the template itself scheduled
  std::vector<std::unique_ptr<Object>> parked;  // the other members, while the tree waits
};

class World {
 public:
  explicit World(const WorldDesc& desc = {}, std::shared_ptr<const Catalogue> catalogue = nullptr);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The world whose frame is running (or the last one made current). Game code that is
  // class-wide, such as a chance draw, reaches the random numbers through it.
  static World* current();
  void make_current();

  // --- One frame ---
  // input is polled by the caller → fixed steps → start() → update() → late_update() →
  // routines and delayed calls → deferred destruction → scene swap.
  void frame(float real_dt);
  // Stores the plain settings; called at exit.
  void shutdown();
  // The frame rate the run loop aims for; 0: whatever the platform shows.
  int target_frame_rate() const { return target_frame_rate_; }
  void set_target_frame_rate(int fps) { target_frame_rate_ = fps < 0 ? 0 : fps; }
  // Asks the run loop to stop after the current frame; it then shuts the world down as at any exit.
  void request_quit() { quit_requested_ = true; }
  bool quit_requested() const { return quit_requested_; }

  Clock& clock() { return clock_; }
  const Clock& clock() const { return clock_; }
  Random& random() { return random_; }
  Input& input() { return input_; }
  Screen& screen() { return screen_; }
  const Screen& screen() const { return screen_; }
  Settings& settings() { return settings_; }
  Log& log() { return *log_; }
  const std::filesystem::path& data_dir() const { return data_dir_; }
  const std::string& device_id() const { return device_id_; }
  HandleTable& handles() { return handles_; }

  // --- Objects ---
  Object& create_object(std::string name, Object* parent = nullptr);
  // Runs the template named `name`; an unknown name is logged and gives an empty Ref.
  Ref<Object> create(std::string_view template_name, const glm::vec3& position = {0, 0, 0},
                     const glm::quat& rotation = {1, 0, 0, 0}, Object* parent = nullptr);
  bool has_template(std::string_view name) const;
  // Builds trees of a template ahead of play and parks them, so that the first `count` create()s
  // of it in the scene hand out ready trees (whatever their making fetches, such as sounds, is
  // made now too). Trees of a template that cannot be reused are built once and deleted. Parked
  // trees go with the scene.
  void prewarm(std::string_view template_name, int count);
  // Destroyed at the end of the frame, or after `delay` game seconds, with its children.
  void destroy(Object& o, float delay = 0);
  void destroy(const Ref<Object>& o, float delay = 0);
  // Active objects only.
  Object* find(std::string_view name) const;
  Object* find_with_tag(std::string_view tag) const;
  void find_all_with_tag(std::string_view tag, std::vector<Object*>& out) const;
  const std::vector<std::unique_ptr<Object>>& objects() const { return objects_; }
  std::size_t object_count() const { return objects_.size(); }
  // Destroyed trees waiting to be handed out again by create().
  std::size_t parked_count() const { return parked_.size(); }

  // --- Scenes ---
  // Starts loading; the swap happens at the end of the frame. An unknown name is logged and
  // returns false; the current scene stays.
  bool load_scene(std::string_view name);
  bool has_scene(std::string_view name) const;
  const std::string& scene_name() const { return scene_name_; }
  bool scene_loading() const { return pending_scene_.has_value(); }
  const Catalogue& catalogue() const { return *catalogue_; }

  // --- Systems ---
  template <class T>
  T& add_system(std::unique_ptr<T> s) {
    T& ref = *s;
    systems_.push_back(std::move(s));
    return ref;
  }
  template <class T>
  T* system() const {
    for (auto& s : systems_)
      if (auto* t = dynamic_cast<T*>(s.get())) return t;
    return nullptr;
  }

  // For Object and Behaviour.
  void register_behaviour(Behaviour* b);
  void unregister_behaviour(Behaviour* b);
  void defer_component_removal(Object& o);

 private:
  void run_starts();
  void run_fixed_step();
  void run_updates();
  void run_timers();
  void run_destruction();
  void swap_scene();
  void delete_object(Object* o);
  void collect_destroy(Object& o, std::vector<Object*>& out);
  void keep_instance(Object& root, std::size_t first_object, std::size_t first_delay);
  Object* reuse(const TemplateBuilder* b, Object* parent);
  bool parkable(Object& root) const;
  void park(Object& root);
  void drop_parked();
  void forget_member(Object& o);

  struct DelayedDestroy {
    Ref<Object> object;
    double due;
  };

  std::shared_ptr<const Catalogue> catalogue_;
  std::filesystem::path data_dir_;
  std::string device_id_;
  std::unique_ptr<Log> log_;
  Clock clock_;
  Random random_;
  Input input_;
  Screen screen_;
  Settings settings_;
  HandleTable handles_;

  std::vector<std::unique_ptr<Object>> objects_;
  std::vector<Behaviour*> behaviours_;
  std::size_t behaviour_holes_ = 0;
  std::vector<Object*> pending_destroy_;
  std::vector<Object*> destroy_scratch_;
  std::vector<DelayedDestroy> delayed_destroy_;
  std::vector<Object*> pending_component_removal_;
  std::vector<std::unique_ptr<System>> systems_;
  std::vector<std::unique_ptr<Object>> parked_;  // roots of trees waiting to be reused
  int building_ = 0;                              // templates being built right now
  bool prewarming_ = false;

  std::string scene_name_;
  std::optional<std::string> pending_scene_;
  std::uint64_t scene_serial_ = 0;
  bool shut_down_ = false;
  bool quit_requested_ = false;
  int target_frame_rate_ = 0;
  World* previous_current_ = nullptr;
};

// The world of the frame being run.
inline World& world() { return *World::current(); }

}  // namespace engine
