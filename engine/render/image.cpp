/*
 * Reads colours back out of an RGBA8 picture and saves the picture as PNG. Rows are stored from
 * the top while callers count y from the bottom; at() does that flip, mean() averages through it,
 * and write_png() hands the bytes over in their stored order.
 */
#include "engine/render/image.h"

#include <algorithm>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO_FALSE
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace engine {

glm::vec4 Image::at(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return glm::vec4(0);
  // With height 4, y = 0 gives row 3, the last in memory.
  std::size_t row = static_cast<std::size_t>(height - 1 - y);
  std::size_t i = (row * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
  return glm::vec4(rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]) / 255.0f;
}

glm::vec4 Image::mean(int x0, int y0, int x1, int y1) const {
  // The ends are exclusive, so they clamp to the full width and height; an empty or reversed
  // rectangle leaves n at 0.
  x0 = std::clamp(x0, 0, width);
  x1 = std::clamp(x1, 0, width);
  y0 = std::clamp(y0, 0, height);
  y1 = std::clamp(y1, 0, height);
  glm::dvec4 sum(0);
  long n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      sum += glm::dvec4(at(x, y));
      ++n;
    }
  return n > 0 ? glm::vec4(sum / static_cast<double>(n)) : glm::vec4(0);
}

bool write_png(const std::filesystem::path& file, const Image& image, std::string* error) {
  // The writer is given only a pointer, so the buffer must hold exactly four bytes per pixel.
  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4) {
    if (error) *error = "the image is empty";
    return false;
  }
  if (!stbi_write_png(file.string().c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4)) {
    if (error) *error = "cannot write " + file.string();
    return false;
  }
  return true;
}

}  // namespace engine
