#include "engine/core/world.h"
#include "engine/platform/platform.h"

namespace engine {

void notify_focus(World& world, bool focused) {
  // Collected first: a handler may create or destroy objects.
  std::vector<Ref<Object>> roots;
  for (const auto& o : world.objects())
    if (o->transform().parent() == nullptr && !o->destroy_pending()) roots.emplace_back(o.get());
  for (auto& r : roots)
    if (Object* o = r.get()) o->broadcast(k_focus_message, focused);
}

}  // namespace engine
