/*
 * Computes the pixels of the built-in Icons at start-up. Make gives each Icon its own 900-byte
 * slice; a Painter clears the slice and then draws boxes, plates and arrows into it, or frame
 * pieces when called from Corner. All shapes go through Painter::Dot, which fixes the pixel layout
 * and clips.
 */
#include "gfxui/builtin_icons.h"

#include <array>

namespace gfxui {
namespace {

constexpr uint8_t kClear = 16;
constexpr uint8_t kBlack = 0, kGrey = 7, kDark = 8, kWhite = 15, kTitle = 9;

class Painter {
 public:
  // Wipes the whole Icon, so one Painter must do all the drawing on it; a second one would erase
  // the first one's work.
  explicit Painter(uint8_t* icon) : p_(icon) {
    for (int i = 0; i < 900; ++i) p_[i] = kClear;
  }
  void Dot(int x, int y, uint8_t c) {
    // Pixels are stored column by column: (2, 5) is byte 65. Points outside the 30 x 30 square are
    // dropped.
    if (x >= 0 && x < 30 && y >= 0 && y < 30) p_[30 * x + y] = c;
  }
  void Box(int x1, int y1, int x2, int y2, uint8_t c) {
    for (int x = x1; x <= x2; ++x)
      for (int y = y1; y <= y2; ++y) Dot(x, y, c);
  }
  // A raised grey plate: light top and left, dark bottom and right, black
  // outside edge below and right.
  void Plate(int x1, int y1, int x2, int y2) {
    Box(x1, y1, x2, y2, kGrey);
    for (int x = x1; x <= x2; ++x) Dot(x, y1, kWhite), Dot(x, y2, kBlack), Dot(x, y2 - 1, kDark);
    // Runs after the horizontal edges and so decides the shared corners: bottom left ends white,
    // top right black.
    for (int y = y1; y <= y2; ++y) Dot(x1, y, kWhite), Dot(x2, y, kBlack), Dot(x2 - 1, y, kDark);
  }
  // A black triangle: `dir` 0 down, 1 up, 2 right, 3 left, centred at (cx, cy).
  void Arrow(int cx, int cy, int dir) {
    // Step i is 2i + 1 pixels wide: Arrow(8, 5, 0) has its 7-pixel base at y 3 and its tip at y 6.
    for (int i = 0; i < 4; ++i) {
      for (int j = -i; j <= i; ++j) {
        switch (dir) {
          case 0: Dot(cx + j, cy - 2 + (3 - i), kBlack); break;
          case 1: Dot(cx + j, cy - 2 + i, kBlack); break;
          case 2: Dot(cx - 2 + (3 - i), cy + j, kBlack); break;
          default: Dot(cx - 2 + i, cy + j, kBlack); break;
        }
      }
    }
  }

 private:
  uint8_t* p_;
};

// A frame corner: bands of black, light grey, grey and dark grey along two
// edges, mirrored for each corner.
void Corner(uint8_t* icon, bool right, bool bottom, bool title) {
  Painter p(icon);
  static constexpr uint8_t kBands[] = {kBlack, kWhite, kGrey, kDark};
  for (int band = 0; band < 4; ++band) {
    // Starting at the band's own number keeps it off the outer bands' pixels, which gives a mitred
    // joint.
    for (int i = band; i < 12; ++i) {
      const int edge = band;
      auto dot = [&](int x, int y) { p.Dot(right ? 29 - x : x, bottom ? 29 - y : y, kBands[band]); };
      dot(i, edge);
      dot(edge, i);
    }
  }
  if (title) {
    // Only x is mirrored here, so the title patch suits top corners only.
    for (int x = 4; x < 12; ++x)
      for (int y = 4; y < 10; ++y) p.Dot(right ? 29 - x : x, y, kTitle);
  }
}

std::array<uint8_t, 900 * kBuiltinIconCount> Make() {
  std::array<uint8_t, 900 * kBuiltinIconCount> all{};
  auto icon = [&](int n) { return all.data() + 900 * n; };
  Painter(icon(0)).Box(0, 0, 29, 29, 32);
  Corner(icon(1), true, true, false);
  Corner(icon(2), false, true, false);
  Corner(icon(3), true, false, true);
  Corner(icon(4), false, false, true);
  Painter(icon(5)).Plate(0, 0, 12, 9);
  {
    Painter p(icon(6));
    p.Plate(0, 0, 16, 11);
    p.Arrow(8, 5, 0);
  }
  {
    Painter p(icon(7));
    p.Plate(0, 0, 16, 11);
    p.Arrow(8, 5, 1);
  }
  Painter(icon(8)).Plate(1, 1, 10, 15);
  {
    Painter p(icon(9));
    p.Plate(0, 0, 11, 16);
    p.Arrow(5, 8, 2);
  }
  {
    Painter p(icon(10));
    p.Plate(0, 0, 11, 16);
    p.Arrow(5, 8, 3);
  }
  return all;
}

const std::array<uint8_t, 900 * kBuiltinIconCount> kIcons = Make();

}  // namespace

const uint8_t* const BuiltinIcons = kIcons.data();

}  // namespace gfxui
