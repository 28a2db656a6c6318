/*
 * Enabling makes the text opaque white and starts a routine that lowers its alpha each frame, then
 * switches the object off.
 */
#include "game/air/fade_text_mesh.h"

#include "engine/render/text_mesh.h"

void FadeTextMesh::on_enable() {
  col = {1, 1, 1, 1};  // (255, 255, 255, 255)
  if (engine::TextMesh* t = textmesh.get()) t->set_color(col);
  start_routine(Fade());
}

engine::Routine FadeTextMesh::Fade() {
  float a = 1;
  while (true) {
    a -= k_fade_per_second * delta_time();
    if (a <= 0) break;
    if (engine::TextMesh* t = textmesh.get()) t->set_color({col.r, col.g, col.b, a});
    co_await engine::next_frame();
  }
  // The loop breaks before drawing zero, so it is written here.
  if (engine::TextMesh* t = textmesh.get()) t->set_color({col.r, col.g, col.b, 0});
  object().set_active(false);
}
