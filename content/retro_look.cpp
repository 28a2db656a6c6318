/*
 * Turns grids of characters into one 256 by 256 texture and tells the UI atlas where each picture
 * lies in it. fill() paints the texture through colour_of(), then registers a frame for each
 * picture and plain colour; size_of() answers from the same grids and does not need fill() to have
 * run. pack() and both halves of fill() walk pictures() in order, so an index ties a picture's
 * art, place and frame together. Packing depends on nothing but the art, so a later fill() for
 * another atlas finds the same places. Without a render system the painting is skipped and the
 * frames are still registered.
 */
#include "content/retro_look.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "engine/render/render_system.h"
#include "engine/render/texture.h"
#include "engine/ui/atlas.h"

namespace content::retro_look {

namespace {

using glm::vec4;

// The palette: one character a colour; '.' is clear.
vec4 colour_of(char c) {
  // A character without a case, a mistyped one included, falls to the default and leaves a
  // see-through hole in the picture instead of an error.
  switch (c) {
    case 'K': return {0.05f, 0.05f, 0.08f, 1};   // outline
    case 'G': return {0.55f, 0.58f, 0.62f, 1};   // hull grey
    case 'g': return {0.34f, 0.37f, 0.42f, 1};   // hull shade
    case 'W': return {0.95f, 0.95f, 0.92f, 1};   // white
    case 'R': return {0.86f, 0.18f, 0.16f, 1};   // red
    case 'r': return {0.55f, 0.08f, 0.10f, 1};   // dark red
    case 'Y': return {0.98f, 0.82f, 0.22f, 1};   // yellow
    case 'O': return {0.98f, 0.52f, 0.12f, 1};   // orange
    case 'B': return {0.25f, 0.55f, 0.98f, 1};   // blue
    case 'b': return {0.12f, 0.28f, 0.62f, 1};   // dark blue
    case 'C': return {0.45f, 0.92f, 0.98f, 1};   // cyan
    case 'P': return {0.95f, 0.45f, 0.78f, 1};   // pink
    case 'L': return {0.40f, 0.85f, 0.35f, 1};   // green
    case 'l': return {0.16f, 0.48f, 0.18f, 1};   // dark green
    case 'S': return {0.20f, 0.24f, 0.30f, 1};   // slate
    // The same zeros that fill() clears the texture to, so writing a '.' changes nothing.
    default: return {0, 0, 0, 0};
  }
}

// One picture as text. pack(), fill() and size_of() take the first row's length as the width of
// the whole picture, so the other rows must be just as long: fill() indexes each of them up to
// that width without a check, and a shorter one would be read past its end. There must also be at
// least one row, since front() is called on the list.
struct Art {
  std::string_view name;
  std::vector<std::string_view> rows;  // top row first
};

// The pictures, drawn facing left (a boat going right is turned about).
const std::vector<Art>& pictures() {
  // Built on the first call and kept until the program ends, so the reference handed out stays
  // valid. The views point at string literals, so the names that pack() copies into Placed stay
  // valid too. The order here decides both the packing and the index that fill() uses.
  static const std::vector<Art> art = {
      {"RetroPTBoat", {"......KK........",
                       ".....KGGK.......",
                       "..KKKKGGKKKKKK..",
                       "KGGGGGGGGGGGGGGK",
                       ".KgggggggggggggK",
                       "..KKKKKKKKKKKKK."}},
      {"RetroFrigate", {"..........K.............",
                        ".........KGK............",
                        "........KGGGK...KK......",
                        "....KKKKGGGGKKKKGGK.....",
                        "KKKKGGGGGGGGGGGGGGGKKKKK",
                        ".KGGGGGGGGGGGGGGGGGGGGK.",
                        "..KggggggggggggggggggK.."}},
      {"RetroDestroyer", {"............K...............",
                          "...........KRK...K..........",
                          "..........KGGGK.KGK.........",
                          "...KK...KKGGGGGKGGGK...KK...",
                          "KKKGGKKKGGGGGGGGGGGGKKKGGKKK",
                          ".KGGGGGGGGGGGGGGGGGGGGGGGGK.",
                          "..KggggggggggggggggggggggK..",
                          "...KKKKKKKKKKKKKKKKKKKKKK..."}},
      {"RetroBattleShip", {"................K...................",
                           "...............KGK..................",
                           "..............KGGGK.....K...........",
                           ".....KK......KGGGGGK...KGK.....KK...",
                           "....KGGKKKKKKGGGGGGGKKKGGGKKKKKGGK..",
                           "KKKKGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGKK",
                           ".KGGGGGGRGGGGGGGGGGGGGGGGGGGRGGGGGK.",
                           "..KGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGK..",
                           "...KggggggggggggggggggggggggggggK...",
                           "....KKKKKKKKKKKKKKKKKKKKKKKKKKKK...."}},
      {"RetroCarrier", {"..........................KK............",
                        ".........................KGGK...........",
                        ".........................KGGK...........",
                        "KKKKKKKKKKKKKKKKKKKKKKKKKKGGKKKKKKKKKKKK",
                        "KWWSSSSSSSWWSSSSSSSWWSSSSSSSSWWSSSSSSSWK",
                        ".KGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGK.",
                        "..KGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGK..",
                        "...KggggggggggggggggggggggggggggggggK...",
                        "....KKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKK...."}},
      {"RetroSub", {"..........KK............",
                    ".........KllK...........",
                    "...KKKKKKKllKKKKKKKKK...",
                    ".KKllllllllllllllllllKK.",
                    "KllllllllllllllllllllllK",
                    ".KKKKKKKKKKKKKKKKKKKKKK."}},
      {"RetroMedusaBlue", {"....KKKK....",
                           "..KKCCCCKK..",
                           ".KCCBBBBCCK.",
                           "KCBBWBBWBBCK",
                           "KCBBBBBBBBCK",
                           "KKBBBBBBBBKK",
                           ".KKKKKKKKKK.",
                           ".B.C.B.C.B..",
                           "..B.C.B.C.B.",
                           ".C.B.C.B.C..",
                           "..C...B...C.",
                           ".B...C...B.."}},
      {"RetroMedusaRed", {"....KKKK....",
                          "..KKPPPPKK..",
                          ".KPPRRRRPPK.",
                          "KPRRYRRYRRPK",
                          "KPRRRRRRRRPK",
                          "KKRRRRRRRRKK",
                          ".KKKKKKKKKK.",
                          ".R.P.R.P.R..",
                          "..R.P.R.P.R.",
                          ".P.R.P.R.P..",
                          "..P...R...P.",
                          ".R...P...R.."}},
      {"RetroPlayerSub", {"..........KKKK..........",
                          "..........KYYK..........",
                          "...KKKKKKKKYYKKKKKKKK...",
                          ".KKYYYYYYYYYYYYYYYYYYKK.",
                          "KYYYWYYYYWYYYYWYYYYYYYYK",
                          "KYYYYYYYYYYYYYYYYYYYYYYK",
                          ".KKOOOOOOOOOOOOOOOOOOKK.",
                          "...KKKKKKKKKKKKKKKKKK..."}},
      {"RetroTorpedo", {".K.", "KWK", "KWK", "KWK", "KWK", "KGK", "KOK", "K.K"}},
      {"RetroCharge", {".KKKK.", "KRRRRK", "KRWRRK", "KRRRRK", "KrrrrK", ".KKKK."}},
      {"ButtonFireOn", {"...KKKKKKKK...",
                        ".KKRRRRRRRRKK.",
                        ".KRRRRRRRRRRK.",
                        "KRRRWRRRRRRRRK",
                        "KRRWWRRRRRRRRK",
                        "KRRRRRRRRRRRRK",
                        "KRRRRRRRRRRRRK",
                        "KRRRRRRRRRRRRK",
                        "KrRRRRRRRRRRrK",
                        "KrrRRRRRRRRrrK",
                        ".KrrrrrrrrrrK.",
                        ".KKrrrrrrrrKK.",
                        "...KKKKKKKK..."}},
      {"ButtonFireOff", {"...KKKKKKKK...",
                         ".KKggggggggKK.",
                         ".KggggggggggK.",
                         "KgggGggggggggK",
                         "KggGGggggggggK",
                         "KggggggggggggK",
                         "KggggggggggggK",
                         "KggggggggggggK",
                         "KSggggggggggSK",
                         "KSSggggggggSSK",
                         ".KSSSSSSSSSSK.",
                         ".KKSSSSSSSSKK.",
                         "...KKKKKKKK..."}},
      {"RetroButtonLeft", {"KKKKKKKKKKKK",
                           "KBBBBBBBBBBK",
                           "KBBBBBWBBBBK",
                           "KBBBBWWBBBBK",
                           "KBBBWWWWWWBK",
                           "KBBWWWWWWWBK",
                           "KBBBWWWWWWBK",
                           "KBBBBWWBBBBK",
                           "KBBBBBWBBBBK",
                           "KbbbbbbbbbbK",
                           "KKKKKKKKKKKK"}},
      {"RetroButtonRight", {"KKKKKKKKKKKK",
                            "KBBBBBBBBBBK",
                            "KBBBBWBBBBBK",
                            "KBBBBWWBBBBK",
                            "KBWWWWWWBBBK",
                            "KBWWWWWWWBBK",
                            "KBWWWWWWBBBK",
                            "KBBBBWWBBBBK",
                            "KBBBBWBBBBBK",
                            "KbbbbbbbbbbK",
                            "KKKKKKKKKKKK"}},
  };
  return art;
}

// Where a picture landed, in pixels from the top left corner of the texture, with y going down as
// the art's rows do. fill() turns y over, both when it paints and when it works out the frame.
struct Placed {
  std::string_view name;
  int x, y, w, h;
};

// Side of the square texture in pixels. pack() wraps on the width alone, so added art has to leave
// the last row, y 255, free: the white texel of the plain colours sits there. The two shelves of
// pictures end at y 27.
constexpr int k_atlas_size = 256;

// Shelf packing, top row of pictures first; every picture keeps a clear pixel around it so that
// neighbours never bleed into each other.
std::vector<Placed> pack() {
  std::vector<Placed> out;
  // x and y are the next free corner, starting at 1 for a clear border; shelf is the tallest
  // height on the current shelf plus one.
  int x = 1, y = 1, shelf = 0;
  for (const Art& a : pictures()) {
    int w = static_cast<int>(a.rows.front().size()), h = static_cast<int>(a.rows.size());
    // The extra pixel is the clear margin on the right. After the first eleven pictures x is 248;
    // ButtonFireOn is 14 wide, and 248 + 14 + 1 = 263 is over 256, so it opens the second shelf.
    // The tallest pictures above it are the Medusas at 12, so shelf is 13 and the new y is 1 + 13
    // + 1 = 15.
    if (x + w + 1 > k_atlas_size) {
      x = 1;
      y += shelf + 1;
      shelf = 0;
    }
    out.push_back({a.name, x, y, w, h});
    // Leaves two clear pixels between neighbours: RetroPTBoat covers x 1 to 16, so RetroFrigate
    // starts at 19.
    x += w + 2;
    shelf = std::max(shelf, h + 1);
  }
  return out;
}

// Plain colours of the field, drawn from white.
struct Solid {
  std::string_view name;
  // Colours the white texel, so the tint is what shows; an alpha below one, as in RetroTorpLine,
  // lets the sea show through.
  vec4 tint;
};
constexpr Solid k_solids[] = {
    {"RetroSky", {0.06f, 0.05f, 0.16f, 1}},        {"RetroSea", {0.03f, 0.12f, 0.30f, 1}},
    {"RetroSeaBand", {0.04f, 0.16f, 0.38f, 1}},    {"RetroWaterLine", {0.45f, 0.85f, 1.0f, 1}},
    {"RetroTorpLine", {0.98f, 0.82f, 0.22f, 0.5f}}, {"RetroSeabed", {0.16f, 0.12f, 0.08f, 1}},
    {"RetroFrame", {0.0f, 0.0f, 0.0f, 1}},
};

// A square blast picture: a pixel-art burst in the colours of its kind.
engine::TexturePtr blast(std::string_view name, vec4 inner, vec4 outer) {
  auto t = engine::Texture::generate(std::string(name), 8, 8, [&](float u, float v) {
    // Distances from the centre, scaled to texels of the 8 by 8 picture.
    float dx = std::abs(u - 0.5f) * 8, dy = std::abs(v - 0.5f) * 8;
    // The longer distance plus half the shorter one gives a blocky octagon without a square root.
    // One texel off on both axes makes 1.5, which is under 1.6 and takes the inner colour; 2.5 by
    // 0.5 makes 2.75, in the outer ring; 2.5 by 2.5 makes 3.75 and stays clear.
    float d = std::max(dx, dy) + 0.5f * std::min(dx, dy);
    if (d < 1.6f) return inner;
    if (d < 3.2f) return outer;
    return vec4(0);
  });
  // Keeps hard texel edges when a particle is drawn much larger than its 8 pixels.
  t->smooth = false;
  t->repeat = false;
  return t;
}

}  // namespace

// Reads the grids and not the atlas, so it can be used before fill(). RetroPTBoat is 16 by 6 art
// pixels, which at 3 units each gives 48 by 18. The plain colours are not searched and come back
// as zero, so whoever draws one has to give its size.
glm::vec2 size_of(std::string_view sprite) {
  for (const Art& a : pictures())
    if (a.name == sprite)
      return {static_cast<float>(a.rows.front().size()) * k_pixel, static_cast<float>(a.rows.size()) * k_pixel};
  return {0, 0};
}

// The painting half runs when the render system has no atlas texture yet; the registering half
// runs on each call. The atlas texture's presence stands for the blast and bubble pictures as
// well, which are added in the same branch and not checked for on their own.
void fill(engine::ui::Atlas& atlas, engine::RenderSystem* render) {
  if (render != nullptr && !render->has_texture(k_atlas_texture)) {
    auto tex = std::make_shared<engine::Texture>();
    tex->name = std::string(k_atlas_texture);
    tex->width = tex->height = k_atlas_size;
    // Four values a pixel, 262144 in all. Starting from zero keeps the margins between the
    // pictures clear.
    tex->rgba.assign(static_cast<std::size_t>(k_atlas_size * k_atlas_size * 4), 0);
    tex->smooth = false;  // pixel art stays crisp at any size
    tex->repeat = false;
    const auto& art = pictures();
    std::vector<Placed> placed = pack();
    for (std::size_t i = 0; i < art.size(); ++i) {
      const Placed& p = placed[i];
      for (int row = 0; row < p.h; ++row)
        for (int col = 0; col < p.w; ++col) {
          // RetroPTBoat has its first row at y 1, which goes to texture row 256 - 1 - 1 = 254, and
          // its sixth row goes to 249.
          char c = art[i].rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
          // Rows run from the bottom of the texture up; the art's first row is its top.
          tex->set(p.x + col, k_atlas_size - 1 - (p.y + row), colour_of(c));
        }
    }
    // Texture row 0 is y 255 in pack()'s terms, which the packing does not reach.
    tex->set(0, 0, {1, 1, 1, 1});  // the plain colours' texel, far from the pictures
    render->add_texture(tex);
    // The index into k_blast_textures is the type number that effect() in the scene uses, so each
    // pair of colours has to stay with its index.
    render->add_texture(blast(k_blast_textures[0], {1, 1, 0.85f, 1}, {0.98f, 0.52f, 0.12f, 1}));
    render->add_texture(blast(k_blast_textures[1], {1, 1, 1, 1}, {0.86f, 0.18f, 0.16f, 1}));
    render->add_texture(blast(k_blast_textures[2], {1, 0.95f, 0.5f, 1}, {0.95f, 0.3f, 0.1f, 1}));
    auto bubble = engine::Texture::generate(std::string(k_bubble_texture), 4, 4, [](float u, float v) {
      // Adding the two distances makes the ring a diamond. A point 0.125 off on both axes gives
      // 0.25 and falls in the hollow middle, 0.375 by 0.125 gives 0.5 and is on the ring, and
      // 0.375 on both gives 0.75, a clear corner.
      bool ring = std::abs(u - 0.5f) + std::abs(v - 0.5f) > 0.3f && std::abs(u - 0.5f) + std::abs(v - 0.5f) < 0.6f;
      return ring ? vec4(0.8f, 0.95f, 1, 0.9f) : vec4(0);
    });
    bubble->smooth = false;
    render->add_texture(bubble);
  }
  const auto& art = pictures();
  // Packed again because the painting may have been done by an earlier call.
  std::vector<Placed> placed = pack();
  const float s = static_cast<float>(k_atlas_size);
  for (std::size_t i = 0; i < art.size(); ++i) {
    const Placed& p = placed[i];
    float u0 = static_cast<float>(p.x) / s, u1 = static_cast<float>(p.x + p.w) / s;
    // v runs upwards, so the picture's top edge has the larger value. RetroPTBoat at (1, 1) gets u
    // from 1/256 to 17/256 and v from 249/256 to 255/256, which covers exactly the texture rows
    // 249 to 254 painted above.
    float v1 = 1.0f - static_cast<float>(p.y) / s, v0 = 1.0f - static_cast<float>(p.y + p.h) / s;
    atlas.add(std::string(p.name), engine::ui::SpriteFrame{.texture = std::string(k_atlas_texture),
                                                           .uv = {u0, v0, u1, v1},
                                                           .pixels = {static_cast<float>(p.w), static_cast<float>(p.h)}});
  }
  // The plain colours come from a white texel of the same atlas, so they join its batches.
  for (const Solid& sd : k_solids)
    atlas.add(std::string(sd.name), engine::ui::SpriteFrame{.texture = std::string(k_atlas_texture),
                                                            .uv = {0.5f / s, 0.5f / s, 0.5f / s, 0.5f / s},
                                                            .pixels = {1, 1},
                                                            .tint = sd.tint});
}

}  // namespace content::retro_look
