// An RGBA8 picture on the CPU side, registered with the render system by name. Rows run from the
// bottom of the picture up, as texture coordinates do.
#pragma once

#include <cstdint>
#include <functional>
#include <glm/vec4.hpp>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct Texture {
  std::string name;
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4
  bool repeat = true;              // wrap, or clamp to the edge
  bool smooth = true;              // linear filtering, or nearest
  // Smaller copies for where the picture is drawn smaller than it is. Only a picture seen far off
  // or at a slant needs them: each draw of a mipmapped one reads twice as much, and a sky or a
  // puff of smoke, drawn at its size or larger, shows the same without.
  bool mipmaps = true;

  std::uint64_t version() const { return version_; }
  void changed() { ++version_; }
  bool valid() const {
    return width > 0 && height > 0 && rgba.size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
  }
  void set(int x, int y, glm::vec4 c);
  glm::vec4 get(int x, int y) const;

  // A picture whose texels come from fn(u, v) with u, v in 0..1 at texel centres.
  static std::shared_ptr<Texture> generate(std::string name, int width, int height,
                                           const std::function<glm::vec4(float u, float v)>& fn);

 private:
  std::uint64_t version_ = 1;
};

using TexturePtr = std::shared_ptr<Texture>;

// The next smaller level of a mipmap chain: RGBA8 texels of a width x height picture halved each
// way (to no less than 1), each the mean of the up to four texels it covers. `out` is resized.
void half_size(const std::uint8_t* rgba, int width, int height, std::vector<std::uint8_t>& out);

}  // namespace engine
