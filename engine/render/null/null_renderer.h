// The renderer of headless runs: it draws nothing and reads nothing back.
#pragma once

#include <memory>

#include "engine/render/render_backend.h"

namespace engine {

class NullRenderBackend final : public RenderBackend {
 public:
  std::string name() const override { return "null"; }
  bool draws() const override { return false; }
  bool render(RenderSystem&, Image*) override { return false; }
};

inline std::unique_ptr<RenderBackend> make_null_renderer() { return std::make_unique<NullRenderBackend>(); }

}  // namespace engine
