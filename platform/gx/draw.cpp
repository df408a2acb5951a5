/*
 * Rasterises lines, boxes, polygons and flood fills into the pixels of the surface the kit
 * currently draws on. An operation that draws builds a Pen, shifts its coordinates by the viewport
 * origin (vx1, vy1), works in absolute int coordinates from there and ends with Done. Under an XOR
 * write mode a pixel hit twice would vanish again, so boxes, polygons and fills are arranged to
 * plot a pixel at most once per call. The current position lives in the shared DrawState, so a
 * GxLineTo starts where the last GxMoveTo or GxLineTo left it.
 */
#include "platform/gx/draw.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "platform/gx/kit.h"

namespace platform {
namespace {

using gx_internal::Clip;
using gx_internal::DrawState;
using gx_internal::Plot;
using gx_internal::Surface;

// What every drawing operation needs: the surface, its clip, the state.
struct Pen {
  Surface s = gx_internal::DrawSurface();
  // Initialised from s, so s must stay declared before it.
  Clip c = gx_internal::DrawClip(s);
  // A reference, not a copy: GxLineTo moves the kit's current position through it.
  DrawState& st = gx_internal::State();
  bool Usable() const noexcept { return s.Valid() && !c.Empty(); }
  void Done() const noexcept {
    if (s.screen) gx_internal::ScreenChanged();
  }
};

// Bit 15 is the first pixel and the pattern repeats every 16: 0xFF00 gives eight pixels on, then
// eight off.
bool PatternBit(uint16_t pattern, int n) noexcept { return ((pattern >> (15 - (n & 15))) & 1) != 0; }

// A line between absolute points, its pattern restarted at the first point;
// a thick line is a run of pixels across the line at every step.
void Line(const Pen& p, int x1, int y1, int x2, int y2) noexcept {
  const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
  const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  const bool steep = dy > dx;
  const int t = p.st.lineThickness;
  // Offsets of a thick line around its path: t = 3 gives -1..1, while an even t puts the extra
  // pixel on the positive side, so t = 2 gives 0..1.
  const int lo = -(t - 1) / 2, hi = lo + t - 1;
  // Starting at half the major distance centres the minor steps. From (0,0) to (4,2) err starts at
  // 2 and the pixels are (0,0), (1,0), (2,1), (3,1), (4,2).
  int err = (steep ? dy : dx) / 2;
  int x = x1, y = y1;
  const int steps = steep ? dy : dx;
  // Inclusive, so the end point is drawn too and a line of zero length still gives one dot.
  for (int n = 0; n <= steps; ++n) {
    if (PatternBit(p.st.linePattern, n)) {
      for (int k = lo; k <= hi; ++k) {
        // The thickness runs along the minor axis, so successive steps never cover the same pixel.
        if (steep) {
          Plot(p.s, p.c, x + k, y, p.st.colour, p.st.writeMode);
        } else {
          Plot(p.s, p.c, x, y + k, p.st.colour, p.st.writeMode);
        }
      }
    }
    if (steep) {
      y += sy;
      err -= dx;
      if (err < 0) {
        x += sx;
        err += dy;
      }
    } else {
      x += sx;
      err -= dy;
      if (err < 0) {
        y += sy;
        err += dx;
      }
    }
  }
}

// The outline of one rectangle, each pixel once, the pattern running round
// it clockwise from the top-left corner.
void Ring(const Pen& p, int x1, int y1, int x2, int y2, int& n) noexcept {
  // An inner ring of a thick outline can shrink to nothing in a small box; it then draws nothing
  // and leaves n alone.
  if (x1 > x2 || y1 > y2) return;
  auto dot = [&](int x, int y) {
    // n advances on gaps as well, and being the caller's variable it carries the pattern on from
    // one ring to the next.
    if (PatternBit(p.st.linePattern, n++)) Plot(p.s, p.c, x, y, p.st.colour, p.st.writeMode);
  };
  for (int x = x1; x <= x2; ++x) dot(x, y1);
  // Each side leaves out corners already drawn: a 3 by 3 ring takes 3 + 2 + 2 + 1 = 8 pixels. The
  // two tests below keep a box one pixel high or wide from being traced back over itself.
  for (int y = y1 + 1; y <= y2; ++y) dot(x2, y);
  if (y2 > y1) {
    for (int x = x2 - 1; x >= x1; --x) dot(x, y2);
  }
  if (x2 > x1) {
    for (int y = y2 - 1; y > y1; --y) dot(x1, y);
  }
}

// Marks a line's pixels in a coverage mask over the rectangle (ox, oy) of
// width w.
void MarkLine(std::vector<uint8_t>& mask, int ox, int oy, int w, int h, int x1, int y1, int x2, int y2) {
  // dy is kept negative, so the single error term err = dx + dy serves all directions without a
  // separate steep case.
  const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
  const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    const int mx = x1 - ox, my = y1 - oy;
    // Pixels outside the mask are skipped but the walk goes on from the true start, so cutting to
    // the clip never shifts the visible part of an edge.
    if (mx >= 0 && my >= 0 && mx < w && my < h) mask[static_cast<size_t>(my) * static_cast<size_t>(w) + static_cast<size_t>(mx)] = 1;
    // Tested after marking, so a single point, such as a polygon with count 1, still marks its
    // pixel.
    if (x1 == x2 && y1 == y2) break;
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x1 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y1 += sy;
    }
  }
}

}  // namespace

int16_t GxMoveTo(int16_t x, int16_t y) noexcept {
  DrawState& st = gx_internal::State();
  st.curX = x;
  st.curY = y;
  return kGxOk;
}

int16_t GxLineTo(int16_t x, int16_t y) noexcept {
  Pen p;
  const int fromX = p.st.curX, fromY = p.st.curY;
  p.st.curX = x;
  // The position moves before the surface is checked, so it changes even when the call draws
  // nothing or returns an error.
  p.st.curY = y;
  // An empty clip is no error: there is just nothing to draw.
  if (!p.Usable()) return p.s.Valid() ? kGxOk : kGxErrNotGraphics;
  Line(p, fromX + p.st.vx1, fromY + p.st.vy1, x + p.st.vx1, y + p.st.vy1);
  p.Done();
  return kGxOk;
}

int16_t GxPutPixel(int16_t x, int16_t y, int16_t colour) noexcept {
  Pen p;
  if (!p.s.Valid()) return kGxErrNotGraphics;
  // Only the low byte of the colour is used, so 257 draws as 1.
  Plot(p.s, p.c, x + p.st.vx1, y + p.st.vy1, static_cast<uint8_t>(colour), p.st.writeMode);
  p.Done();
  return kGxOk;
}

int16_t GxGetPixel(int16_t x, int16_t y) noexcept {
  Pen p;
  const int ax = x + p.st.vx1, ay = y + p.st.vy1;
  // Tested against the surface and not the clip, so pixels outside the clip can still be read.
  if (!p.s.Valid() || ax < 0 || ay < 0 || ax >= p.s.width || ay >= p.s.height) return -1;
  return p.s.pixels[static_cast<size_t>(ay) * static_cast<size_t>(p.s.width) + static_cast<size_t>(ax)];
}

int16_t GxBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t kind) noexcept {
  if (kind != kGxOutline && kind != kGxFilled) return kGxErrParam;
  Pen p;
  if (!p.s.Valid()) return kGxErrNotGraphics;
  const int ax1 = std::min(x1, x2) + p.st.vx1, ax2 = std::max(x1, x2) + p.st.vx1;
  const int ay1 = std::min(y1, y2) + p.st.vy1, ay2 = std::max(y1, y2) + p.st.vy1;
  if (kind == kGxOutline) {
    const int t = p.st.lineThickness;
    const int lo = -(t - 1) / 2, hi = lo + t - 1;
    int n = 0;
    // Concentric rings from the outermost inwards share no pixel. A thickness of 3 draws the box
    // grown by 1, as given, and shrunk by 1.
    for (int k = hi; k >= lo; --k) Ring(p, ax1 - k, ay1 - k, ax2 + k, ay2 + k, n);
  } else {
    // Cutting to the clip first bounds the loops by the visible area, however large the box is.
    const int fx1 = std::max(ax1, p.c.x1), fx2 = std::min(ax2, p.c.x2);
    const int fy1 = std::max(ay1, p.c.y1), fy2 = std::min(ay2, p.c.y2);
    for (int y = fy1; y <= fy2; ++y) {
      for (int x = fx1; x <= fx2; ++x) Plot(p.s, p.c, x, y, gx_internal::FillColourAt(p.st, x, y), p.st.writeMode);
    }
  }
  p.Done();
  return kGxOk;
}

int16_t GxPolygon(const int16_t* points, int16_t count, int16_t kind) {
  if (points == nullptr || count < 1 || (kind != kGxOutline && kind != kGxFilled)) return kGxErrParam;
  Pen p;
  if (!p.s.Valid()) return kGxErrNotGraphics;
  std::vector<int> xs(static_cast<size_t>(count)), ys(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    xs[static_cast<size_t>(i)] = points[2 * i] + p.st.vx1;
    ys[static_cast<size_t>(i)] = points[2 * i + 1] + p.st.vy1;
  }
  // The shape's box cut to the clip: only there can pixels land.
  const int bx1 = std::max(*std::min_element(xs.begin(), xs.end()), p.c.x1);
  const int bx2 = std::min(*std::max_element(xs.begin(), xs.end()), p.c.x2);
  const int by1 = std::max(*std::min_element(ys.begin(), ys.end()), p.c.y1);
  const int by2 = std::min(*std::max_element(ys.begin(), ys.end()), p.c.y2);
  // A shape wholly outside the clip succeeds; returning here also keeps w and h positive for the
  // mask size.
  if (bx1 > bx2 || by1 > by2) return kGxOk;
  const int w = bx2 - bx1 + 1, h = by2 - by1 + 1;
  // A mask, so that a pixel both inside and on an edge is drawn once.
  std::vector<uint8_t> mask(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
  const size_t n = xs.size();
  for (size_t i = 0; i < n; ++i) {
    // The last point joins back to the first, so callers need not repeat it.
    const size_t j = (i + 1) % n;
    MarkLine(mask, bx1, by1, w, h, xs[i], ys[i], xs[j], ys[j]);
  }
  if (kind == kGxFilled) {
    std::vector<double> cross;
    for (int y = by1; y <= by2; ++y) {
      cross.clear();
      for (size_t i = 0; i < n; ++i) {
        const size_t j = (i + 1) % n;
        const int ya = ys[i], yb = ys[j];
        // A level edge has no single crossing and would divide by zero below; MarkLine has already
        // covered its pixels.
        if (ya == yb) continue;
        // Half-open in y, so a vertex shared by two edges counts once.
        if (y < std::min(ya, yb) || y >= std::max(ya, yb)) continue;
        cross.push_back(xs[i] + static_cast<double>(y - ya) * (xs[j] - xs[i]) / (yb - ya));
      }
      std::sort(cross.begin(), cross.end());
      // Sorted crossings pair up as entry and exit (even-odd rule), so an area the outline
      // encloses twice stays unfilled except for its edges.
      for (size_t k = 0; k + 1 < cross.size(); k += 2) {
        // Rounding inwards keeps to pixels inside the span: crossings 2.5 and 6.2 mark 3 to 6.
        const int from = std::max(static_cast<int>(std::ceil(cross[k])), bx1);
        const int to = std::min(static_cast<int>(std::floor(cross[k + 1])), bx2);
        for (int x = from; x <= to; ++x) mask[static_cast<size_t>(y - by1) * static_cast<size_t>(w) + static_cast<size_t>(x - bx1)] = 1;
      }
    }
  }
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (mask[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] == 0) continue;
      const int ax = bx1 + x, ay = by1 + y;
      // The fill colour is looked up by absolute position, so a fill pattern does not shift with
      // the shape or the clip.
      const uint8_t colour = kind == kGxFilled ? gx_internal::FillColourAt(p.st, ax, ay) : p.st.colour;
      Plot(p.s, p.c, ax, ay, colour, p.st.writeMode);
    }
  }
  p.Done();
  return kGxOk;
}

int16_t GxFloodFill(int16_t x, int16_t y, int16_t border) {
  Pen p;
  if (!p.s.Valid()) return kGxErrNotGraphics;
  const int sx = x + p.st.vx1, sy = y + p.st.vy1;
  if (!p.c.Contains(sx, sy)) return kGxOk;
  const auto w = static_cast<size_t>(p.s.width);
  auto at = [&](int px, int py) -> uint8_t& { return p.s.pixels[static_cast<size_t>(py) * w + static_cast<size_t>(px)]; };
  const auto bound = static_cast<uint8_t>(border);
  // Filled pixels need not have the bounding colour and would still look open, so visited ones are
  // recorded here; without it the fill would not end.
  std::vector<uint8_t> seen;
  try {
    seen.assign(w * static_cast<size_t>(p.s.height), 0);
  } catch (const std::bad_alloc&) {
    return kGxErrMemory;
  }
  auto open = [&](int px, int py) {
    // The clip test comes first because it guards both array reads that follow.
    return p.c.Contains(px, py) && seen[static_cast<size_t>(py) * w + static_cast<size_t>(px)] == 0 && at(px, py) != bound;
  };
  // Starting on a pixel of the bounding colour draws nothing and still succeeds.
  if (!open(sx, sy)) return kGxOk;
  // Spans: each popped seed is widened to its whole run, drawn, and the rows
  // above and below seeded once per run that touches it.
  std::vector<std::pair<int, int>> stack{{sx, sy}};
  while (!stack.empty()) {
    auto [px, py] = stack.back();
    stack.pop_back();
    // A seed may have been swallowed by another span since it was pushed.
    if (!open(px, py)) continue;
    int left = px, right = px;
    while (open(left - 1, py)) --left;
    while (open(right + 1, py)) ++right;
    for (int i = left; i <= right; ++i) seen[static_cast<size_t>(py) * w + static_cast<size_t>(i)] = 1;
    for (int ny : {py - 1, py + 1}) {
      bool inRun = false;
      for (int i = left; i <= right; ++i) {
        const bool o = open(i, ny);
        // One seed per run is enough, since popping it widens it. For a span 3 to 9 with a border
        // pixel at 6 in the next row, seeds go to 3 and 7.
        if (o && !inRun) stack.emplace_back(i, ny);
        inRun = o;
      }
    }
    for (int i = left; i <= right; ++i) Plot(p.s, p.c, i, py, gx_internal::FillColourAt(p.st, i, py), p.st.writeMode);
  }
  p.Done();
  return kGxOk;
}

}  // namespace platform
