#include "game/shell/my_ui_root.h"

#include "engine/core/world.h"
#include "engine/ui/camera.h"
#include "engine/ui/layout.h"
#include "game/shell/diagnostics.h"

void MyUIRoot::on_attach() {
  engine::Behaviour::on_attach();
  mTrans = &transform();
}

void MyUIRoot::start() {
  // A pixel-for-pixel camera would undo the stretch: the camera must see two units, the layout's
  // full height.
  auto* oc = object().get_in_children<engine::ui::OrthoCamera>();
  if (oc == nullptr) return;
  D::warn("MyUIRoot: '{0}' carries an orthographic camera component, which must not be active together with "
          "the UI root; disabling it",
          oc->object().name());
  oc->set_enabled(false);
  if (auto* cam = oc->object().get<engine::ui::UiCamera>()) cam->orthographic_size = 1;
}

void MyUIRoot::update() {
  const engine::Screen& screen = world().screen();
  // A window with no height (minimised) keeps the last scale instead of an infinite one.
  if (screen.height <= 0) return;
  mTrans->set_local_scale(engine::ui::layout_scale(screen));
}
