// make_icons: writes the icon file "ZQWIN.ICO", ten 30 x 30 Icons of one
// palette index a pixel, column by column (byte 30 x + y), 16 transparent.
// The pictures are drawn here, shape by shape; nothing is taken from
// elsewhere.  The toolkit reads records 1 and 2 (an icon button of kind 3:
// released and pressed), 5 and 6 (kind 4) and 9 (the corner box of every
// window frame); the others are there for the record numbers to hold.
//
//   make_icons ZQWIN.ICO
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr uint8_t kClear = 16;
constexpr uint8_t kBlack = 0, kGreen = 2, kRed = 4, kGrey = 7, kDark = 8, kWhite = 15;

using Icon = std::array<uint8_t, 900>;

class Painter {
 public:
  Painter() { icon_.fill(kClear); }
  const Icon& icon() const { return icon_; }
  void Dot(int x, int y, uint8_t c) {
    if (x >= 0 && x < 30 && y >= 0 && y < 30) icon_[static_cast<size_t>(30 * x + y)] = c;
  }
  void Box(int x1, int y1, int x2, int y2, uint8_t c) {
    for (int x = x1; x <= x2; ++x)
      for (int y = y1; y <= y2; ++y) Dot(x, y, c);
  }
  // A line by Bresenham's steps, `w` pixels wide downward.
  void Stroke(int x1, int y1, int x2, int y2, uint8_t c, int w = 1) {
    const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
    const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
      for (int k = 0; k < w; ++k) Dot(x1, y1 + k, c);
      if (x1 == x2 && y1 == y2) break;
      const int e2 = 2 * err;
      if (e2 >= dy) err += dy, x1 += sx;
      if (e2 <= dx) err += dx, y1 += sy;
    }
  }
  // The 16 x 16 button face at the Icon's top-left: a black outline round a
  // grey face, raised (white top and left, dark grey bottom and right) or
  // sunken (dark grey top and left, the face flat).
  void Face(bool pressed) {
    Box(0, 0, 15, 15, kGrey);
    for (int i = 0; i <= 15; ++i) Dot(i, 0, kBlack), Dot(i, 15, kBlack), Dot(0, i, kBlack), Dot(15, i, kBlack);
    if (pressed) {
      for (int i = 1; i <= 14; ++i) Dot(i, 1, kDark), Dot(1, i, kDark);
    } else {
      for (int i = 1; i <= 13; ++i) Dot(i, 1, kWhite), Dot(1, i, kWhite);
      for (int i = 1; i <= 14; ++i) Dot(i, 14, kDark), Dot(14, i, kDark);
    }
  }

 private:
  Icon icon_;
};

// A pressed face shows its picture one pixel down and right.
Icon Check(bool pressed) {
  Painter p;
  p.Face(pressed);
  const int o = pressed ? 1 : 0;
  p.Stroke(4 + o, 7 + o, 6 + o, 9 + o, kGreen, 2);
  p.Stroke(7 + o, 9 + o, 11 + o, 4 + o, kGreen, 2);
  return p.icon();
}

Icon Cross(bool pressed) {
  Painter p;
  p.Face(pressed);
  const int o = pressed ? 1 : 0;
  p.Stroke(4 + o, 4 + o, 10 + o, 10 + o, kRed, 2);
  p.Stroke(10 + o, 4 + o, 4 + o, 10 + o, kRed, 2);
  return p.icon();
}

// A black triangle, pointing up or down, on a face.
Icon Arrow(bool up, bool pressed) {
  Painter p;
  p.Face(pressed);
  const int o = pressed ? 1 : 0;
  for (int i = 0; i < 4; ++i) {
    const int row = up ? 5 + i : 10 - i;
    for (int x = 7 - i; x <= 8 + i; ++x) p.Dot(x + o, row + o, kBlack);
  }
  return p.icon();
}

Icon Plate() {
  Painter p;
  p.Face(false);
  return p.icon();
}

// The frame's corner box is 16 x 16 inside its edges, filled grey; the
// picture is a bar with its shadow, the old sign of a window's own menu.
// All beyond the box is transparent, so the title bar beside it shows.
Icon FramePicture() {
  Painter p;
  p.Box(3, 6, 13, 9, kBlack);
  p.Box(4, 7, 12, 8, kWhite);
  p.Box(4, 10, 14, 10, kDark);
  p.Box(14, 7, 14, 10, kDark);
  return p.icon();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_icons ZQWIN.ICO\n");
    return 2;
  }
  const std::vector<Icon> records = {
      Plate(),                             // 0
      Check(false),       Check(true),     // 1, 2: icon button of kind 3
      Arrow(true, false), Arrow(true, true),    // 3, 4
      Cross(false),       Cross(true),     // 5, 6: icon button of kind 4
      Arrow(false, false), Arrow(false, true),  // 7, 8
      FramePicture(),                      // 9: the window frame's corner
  };
  std::FILE* f = std::fopen(argv[1], "wb");
  if (f == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  bool ok = true;
  for (const Icon& icon : records) ok = ok && std::fwrite(icon.data(), 1, icon.size(), f) == icon.size();
  ok = std::fclose(f) == 0 && ok;
  if (!ok) {
    std::fprintf(stderr, "%s: could not be written\n", argv[1]);
    return 1;
  }
  return 0;
}
