// A captured frame or any RGBA8 picture, rows from the top down, and writing it as PNG.
#pragma once

#include <cstdint>
#include <filesystem>
#include <glm/vec4.hpp>
#include <string>
#include <vector>

namespace engine {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // top row first

  // Pixel (x, y) with y counted from the bottom, as screen points are; zero outside.
  glm::vec4 at(int x, int y) const;
  // The mean colour of the rectangle [x0, x1) × [y0, y1), y from the bottom; clipped to the image.
  glm::vec4 mean(int x0, int y0, int x1, int y1) const;
};

// Writes a PNG; false with the reason in `error` on failure.
bool write_png(const std::filesystem::path& file, const Image& image, std::string* error);

}  // namespace engine
