// The camera of the 2D interface: orthographic, looking along +z from its object, its view
// `orthographic_size` units from the middle to the top edge. Placed as a child of the layout root
// at its origin with size 1, it sees the fitted 1024 × 768 layout edge to edge. Touches reach
// the widgets through the first active one; without any, through such a camera at the origin.
#pragma once

#include <glm/vec2.hpp>

#include "engine/core/input.h"
#include "engine/core/object.h"
#include "engine/math/camera.h"

namespace engine::ui {

class UiSystem;

struct UiCameraDesc {
  float orthographic_size = 1;
  int depth = 0;  // cameras draw in rising depth
};

class UiCamera : public Component {
 public:
  explicit UiCamera(const UiCameraDesc& d = {}) : orthographic_size(d.orthographic_size), depth(d.depth) {}
  ~UiCamera() override;

  // The camera where its object is now.
  math::Camera camera() const;

  float orthographic_size;
  int depth;

 protected:
  void on_attach() override;
  void on_detach() override;

 private:
  UiSystem* system_ = nullptr;
};

// Sizes the UiCamera on its object to one unit of its parent's frame per screen pixel, every
// frame while enabled: a pixel-for-pixel interface. Not for use under a root that fits the layout
// to the screen, which needs the camera at size 1.
class OrthoCamera : public Component {
 public:
  ~OrthoCamera() override;
  void fit(const Screen& s);

 protected:
  void on_attach() override;
  void on_detach() override;

 private:
  UiSystem* system_ = nullptr;
};

// Sizes the UiCamera on its object so that a frame of `frame` units of its parent (1024 × 768 by
// default) is always wholly in view, centred: a wider screen shows more at the sides, a narrower
// one more above and below, and the frame keeps its proportions on any screen.
struct FrameCameraDesc {
  glm::vec2 frame{1024, 768};
};

class FrameCamera : public Component {
 public:
  explicit FrameCamera(const FrameCameraDesc& d = {}) : frame(d.frame) {}
  ~FrameCamera() override;
  void fit(const Screen& s);
  // The orthographic size that shows the whole frame on a screen of that shape.
  static float size_for(glm::vec2 frame, const Screen& s);

  glm::vec2 frame;

 protected:
  void on_attach() override;
  void on_detach() override;

 private:
  UiSystem* system_ = nullptr;
};

}  // namespace engine::ui
