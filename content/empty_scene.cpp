// A scene with nothing in it, for runs and tests that want a bare world.
#include "content/catalogue.h"

namespace {
content::Registration reg([](engine::Catalogue& c) { c.add_scene("empty", [](engine::World&) {}); });
}
