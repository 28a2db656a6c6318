// Drawing pictures in code for the front end and the HUD: shapes as signed distances in pixels
// (negative inside), antialiased coverage, straight-alpha compositing, and the game's palette.
// Painters work in pixels with the origin at the picture's centre and y up.
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace content::paint {

using glm::vec2;
using glm::vec3;
using glm::vec4;

using Painter = std::function<vec4(vec2 p, vec2 size)>;

constexpr float k_pi = 3.14159265f;

constexpr vec4 rgb(float r, float g, float b, float a = 1) { return {r, g, b, a}; }

// The front end's palette: deep water, steel, brass fittings, ivory text, sonar green.
inline constexpr vec4 k_abyss = rgb(0.02f, 0.06f, 0.12f);
inline constexpr vec4 k_deep = rgb(0.04f, 0.16f, 0.27f);
inline constexpr vec4 k_teal = rgb(0.10f, 0.42f, 0.52f);
inline constexpr vec4 k_steel = rgb(0.17f, 0.22f, 0.27f);
inline constexpr vec4 k_steel_dark = rgb(0.08f, 0.11f, 0.14f);
inline constexpr vec4 k_brass = rgb(0.86f, 0.68f, 0.34f);
inline constexpr vec4 k_brass_dark = rgb(0.42f, 0.30f, 0.12f);
inline constexpr vec4 k_ivory = rgb(0.96f, 0.93f, 0.84f);
inline constexpr vec4 k_sonar = rgb(0.42f, 1.0f, 0.70f);
inline constexpr vec4 k_amber = rgb(1.0f, 0.62f, 0.18f);
inline constexpr vec4 k_crimson = rgb(0.50f, 0.08f, 0.10f);
inline constexpr vec4 k_red = rgb(0.88f, 0.20f, 0.16f);
inline constexpr vec4 k_violet = rgb(0.62f, 0.32f, 0.95f);

// A rounded box of half-size `half` and corner `radius`.
inline float box(vec2 p, vec2 half, float radius) {
  vec2 q = glm::abs(p) - half + vec2(radius);
  return glm::length(glm::max(q, vec2(0))) + std::min(std::max(q.x, q.y), 0.0f) - radius;
}
inline float circle(vec2 p, float r) { return glm::length(p) - r; }
// A stroke from a to b, `r` thick on each side.
inline float segment(vec2 p, vec2 a, vec2 b, float r) {
  vec2 pa = p - a, ba = b - a;
  float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
  return glm::length(pa - ba * h) - r;
}
// A five-pointed star, one point straight up; `inner` is the notches' radius over the points'.
inline float star(vec2 p, float r, float inner) {
  // Folded into one tenth of the star by its mirror lines, then measured to one edge.
  const vec2 k1{0.809016994f, -0.587785252f};
  const vec2 k2{-k1.x, k1.y};
  p.x = std::abs(p.x);
  p -= 2.0f * std::max(glm::dot(k1, p), 0.0f) * k1;
  p -= 2.0f * std::max(glm::dot(k2, p), 0.0f) * k2;
  p.x = std::abs(p.x);
  p.y -= r;
  vec2 ba = inner * vec2(-k1.y, k1.x) - vec2(0, 1);
  float h = std::clamp(glm::dot(p, ba) / glm::dot(ba, ba), 0.0f, r);
  float side = p.y * ba.x - p.x * ba.y;
  return glm::length(p - ba * h) * (side > 0 ? 1.0f : -1.0f);
}
// An upward chevron, its point at `tip`, arms `w` out and `h` down, `t` thick.
inline float chevron(vec2 p, vec2 tip, float w, float h, float t) {
  return std::min(segment(p, tip + vec2(-w, -h), tip, t), segment(p, tip, tip + vec2(w, -h), t));
}

// Coverage of an edge, antialiased over about a pixel, or softened over `width` pixels.
inline float fill(float d) { return std::clamp(0.5f - d, 0.0f, 1.0f); }
inline float soft(float d, float width) { return std::clamp(0.5f - d / width, 0.0f, 1.0f); }
inline vec4 mix(vec4 a, vec4 b, float t) { return glm::mix(a, b, std::clamp(t, 0.0f, 1.0f)); }
// Paints `c` over `under` with coverage a (straight alpha).
inline vec4 over(vec4 under, vec4 c, float a) {
  a *= c.a;
  float out_a = a + under.a * (1 - a);
  if (out_a <= 0) return vec4(0);
  vec3 col = (vec3(c) * a + vec3(under) * under.a * (1 - a)) / out_a;
  return {col, out_a};
}
inline vec4 grey(vec4 c, float amount) {
  float l = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
  return {glm::mix(vec3(c), vec3(l), amount), c.a};
}
// A repeatable value in 0..1 for a grid cell, for grain and specks.
inline float hash(float x, float y) {
  float h = std::sin(x * 127.1f + y * 311.7f) * 43758.5453f;
  return h - std::floor(h);
}

}  // namespace content::paint
