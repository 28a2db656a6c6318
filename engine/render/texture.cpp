/*
 * Reads and writes RGBA8 texels as floats in 0..1, and shrinks pictures for mipmaps. generate()
 * sizes the buffer, then fills it through set(), which shares its row-by-row index with get().
 * set() leaves version() alone; changed() raises it.
 */
#include "engine/render/texture.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Clamping first makes out-of-range values saturate instead of wrapping; 0.5 becomes 127.5,
// rounded to 128.
std::uint8_t to_byte(float f) { return static_cast<std::uint8_t>(std::lround(std::clamp(f, 0.0f, 1.0f) * 255.0f)); }
}  // namespace

void Texture::set(int x, int y, glm::vec4 c) {
  // Only coordinates are checked, so rgba must already hold width * height * 4 bytes.
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
  rgba[i] = to_byte(c.r);
  rgba[i + 1] = to_byte(c.g);
  rgba[i + 2] = to_byte(c.b);
  rgba[i + 3] = to_byte(c.a);
}

glm::vec4 Texture::get(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return glm::vec4(0);
  std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
  return glm::vec4(rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]) / 255.0f;
}

std::shared_ptr<Texture> Texture::generate(std::string name, int width, int height,
                                           const std::function<glm::vec4(float, float)>& fn) {
  auto t = std::make_shared<Texture>();
  t->name = std::move(name);
  t->width = std::max(width, 1);
  t->height = std::max(height, 1);
  t->rgba.resize(static_cast<std::size_t>(t->width) * static_cast<std::size_t>(t->height) * 4);
  // Sampling at centres keeps u and v off 0 and 1: width 4 gives u = 0.125, 0.375, 0.625, 0.875.
  for (int y = 0; y < t->height; ++y)
    for (int x = 0; x < t->width; ++x)
      t->set(x, y, fn((static_cast<float>(x) + 0.5f) / static_cast<float>(t->width),
                      (static_cast<float>(y) + 0.5f) / static_cast<float>(t->height)));
  return t;
}

void half_size(const std::uint8_t* rgba, int width, int height, std::vector<std::uint8_t>& out) {
  const int w = std::max(width / 2, 1), h = std::max(height / 2, 1);
  // The resize may move the storage, so rgba must not point into out.
  out.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  auto at = [&](int x, int y) {
    return rgba + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
  };
  for (int y = 0; y < h; ++y) {
    // The clamp matters for a height of 1, whose only row is read twice. With height 5, h is 2 and
    // rows 0 to 3 are read.
    const int y0 = std::min(2 * y, height - 1), y1 = std::min(2 * y + 1, height - 1);
    for (int x = 0; x < w; ++x) {
      const int x0 = std::min(2 * x, width - 1), x1 = std::min(2 * x + 1, width - 1);
      const std::uint8_t *a = at(x0, y0), *b = at(x1, y0), *c = at(x0, y1), *d = at(x1, y1);
      std::uint8_t* o = &out[(static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4];
      // The bytes add up as ints, so the sum cannot overflow. Adding 2 rounds to nearest: 1, 2, 2,
      // 2 sum to 7, and 9 / 4 gives 2.
      for (int k = 0; k < 4; ++k) o[k] = static_cast<std::uint8_t>((a[k] + b[k] + c[k] + d[k] + 2) / 4);
    }
  }
}

}  // namespace engine
