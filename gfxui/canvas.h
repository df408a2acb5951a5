// The Canvas: the one drawing surface of the graphical toolkit, through
// which every window, button, field and dialog draws.  It keeps a viewport
// (the rectangle drawing is clipped to and measured from), a line style, an
// optional perspective that maps every drawn point into a quadrilateral, a
// cache of five named Icons and the current BitFont.  Each drawing
// operation hides the software pointer when the drawing comes near it,
// applies the viewport, draws, and then resets the viewport to the whole
// screen and shows the pointer again, so between operations the kit's
// viewport is always the whole screen.
//
// Every operation is virtual and is called through the object, from inside
// the Canvas too, so that NullCanvas (the Canvas of a program without a
// display) silences all of them.  The operations are defined by subject:
// canvas.cpp (viewport, pointer, line style, perspective, lines and boxes),
// canvas_curves.cpp (arcs, ellipses, B-splines and the open path),
// canvas_text.cpp (fonts and text), icons.cpp (the icon cache, flood fill,
// areas, bevels and the scroll bar).
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "gfxui/bit_font.h"
#include "gfxui/canvas_curves.h"
#include "gfxui/canvas_geometry.h"
#include "gfxui/screen_services.h"

namespace gfxui {

constexpr int kCanvasIcons = 5;
constexpr size_t kIconNameMax = 12;
constexpr size_t kCanvasFontNameMax = 8;

struct CanvasIconEntry {
  std::string name;    // at most 12 characters; empty while the entry is free
  uint16_t stamp = 0;  // the stamp counter when the Icon was stored
};

// What every Canvas shares, its members at the values the program starts
// with.
struct CanvasModuleState {
  // Set by HideMouseNear when it hid the pointer, cleared by ShowMouse.
  uint8_t CanvasPointerHidden = 0;
  // Rebuilt for every arc and ellipse (canvas_curves.h).
  CirclePointList CirclePointTable;
};

CanvasModuleState& CanvasModule() noexcept;
void ResetCanvasModule() noexcept;

class Canvas {
 public:
  // The start-up state: the kit's ROM font 8 x 16 opaque, solid lines, the
  // viewport (0, 0)-(639, 479), perspective off with the corners on that
  // rectangle, an empty icon cache, no font (advance and height 0); the
  // kit's viewport reset to the whole screen.
  Canvas();
  virtual ~Canvas() = default;
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  // Viewport.  SetViewport only records the rectangle (and resets the kit
  // to the whole screen); it takes effect at the next ApplyViewport.
  virtual void SetViewport(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
  virtual void ApplyViewport();
  virtual void ResetViewport();
  // Hides the pointer when it lies within 24 pixels across and 16 down of
  // the rectangle (viewport coordinates, corners in any order).
  virtual void HideMouseNear(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
  virtual void ShowMouse();

  // Line styles 0 solid, 1 dotted, 2 dashed, each one pixel thick; 3, 4, 5
  // the same three pixels thick.  Any other style draws solid and thin.
  virtual void ApplyLineStyle();
  virtual void ResetLineStyle();  // solid, thin, and the stored style 0
  virtual void SetLineStyle(int16_t style);

  // Perspective: the du x dv source plane mapped into P1..P4 (P1 the
  // image of its top-left corner, then clockwise).
  virtual void SetPerspective(int16_t du, int16_t dv, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x3,
                              int16_t y3, int16_t x4, int16_t y4);
  virtual void PerspectiveOn();
  virtual void PerspectiveOff();
  virtual void MapPoint(int16_t& x, int16_t& y);

  virtual void Line(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour);
  virtual void Rectangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour);
  virtual void FilledBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour);

  // Curves (canvas_curves.cpp).  Arc3 runs from P1 through P2 to P3 and
  // leaves ArcTipPoint and ArcMidPoint; EllipseInQuad bends the circle of
  // a square into the quadrilateral P1..P4 (fillColour kNoFill: outline
  // only); Curve is a B-spline from P1 to P2 shaped by P3 and P4.  The
  // last argument of Curve has no effect.
  virtual void Arc3(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x3, int16_t y3, int16_t colour);
  virtual void EllipseInQuad(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x3, int16_t y3, int16_t x4,
                             int16_t y4, int16_t lineColour, int16_t fillColour);
  virtual void Curve(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x3, int16_t y3, int16_t x4, int16_t y4,
                     int16_t colour, int16_t spare);

  // Icons and areas (icons.cpp).
  virtual void FloodFill(int16_t x, int16_t y, int16_t fillColour, int16_t borderColour);
  virtual void StoreIcon(std::string_view name, const Icon& icon);
  virtual void DrawIconByName(std::string_view name, int16_t x, int16_t y);
  virtual bool HasIcon(std::string_view name);
  virtual const Icon* IconPtr(std::string_view name);
  virtual void ScrollArea(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t dx, int16_t dy);
  virtual void SaveArea(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t slot);
  virtual void RestoreArea(int16_t x, int16_t y, int16_t slot);

  // Text (canvas_text.cpp).
  virtual void OutText(std::string_view text, int16_t x, int16_t y, int16_t colour, int16_t backColour);
  virtual void LoadFont(std::string_view name);

  // Frames and the scroll bar (icons.cpp).
  virtual void Bevel(int16_t style, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t c1, int16_t c2, int16_t c3);
  virtual void ScrollBar(uint8_t vertical, int16_t x, int16_t y, int16_t length, int16_t thumbPos);
  virtual void HThumbRaised(int16_t x, int16_t y);
  virtual void HThumbFlat(int16_t x, int16_t y);
  virtual void VThumbRaised(int16_t x, int16_t y);
  virtual void VThumbFlat(int16_t x, int16_t y);

  // The open path (canvas_curves.cpp).  PathPoint adds a vertex (mapped
  // by the perspective), drawing the line to it at once when `draw` is 1;
  // AtLastPoint tells whether (x, y) is the last point handed to it;
  // PathSegment continues the path by a move, line, arc or B-spline
  // (kPathMove, kPathLine, kPathArc, kPathSpline).
  virtual void PathPoint(int16_t x, int16_t y, uint8_t draw);
  virtual bool AtLastPoint(int16_t x, int16_t y);
  virtual void PathSegment(int16_t kind, int16_t colour, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x3,
                           int16_t y3, int16_t x4, int16_t y4);

  // The viewport, inclusive screen pixels.
  int16_t ViewX1 = 0, ViewY1 = 0, ViewX2 = 639, ViewY2 = 479;
  uint8_t PerspectiveFlag = 0;
  int16_t SourceWidth = 0, SourceHeight = 0;  // du, dv
  std::array<CanvasPoint, 4> Corners{};       // P1..P4
  int16_t LineStyle = 0;
  // The icon cache: entry k (from 0) holds Icons[k].
  std::array<Icon, kCanvasIcons> Icons{};
  std::array<CanvasIconEntry, kCanvasIcons> IconDirectory{};
  uint16_t IconStampCounter = 0;
  // The font: kind and name stay unset (kind 0, name empty) until the
  // first LoadFont that reads its file.
  int16_t FontKind = 0;
  BitFont Font;
  // Left by the curve drawing for its callers.
  CanvasPoint ArcTipPoint, ArcMidPoint;
  // 1: OutText draws every character in the kit's 8 x 16 ROM font, opaque.
  uint8_t UseRomFont = 0;

 protected:
  struct Silent {};
  // For NullCanvas: the fields only, no start-up drawing state.
  explicit Canvas(Silent) {}
};

// The Canvas of a program without a display: the same fields, and every
// operation does nothing; HasIcon and AtLastPoint answer false and IconPtr
// nullptr.
class NullCanvas : public Canvas {
 public:
  NullCanvas() : Canvas(Silent{}) {}

  void SetViewport(int16_t, int16_t, int16_t, int16_t) override {}
  void ApplyViewport() override {}
  void ResetViewport() override {}
  void HideMouseNear(int16_t, int16_t, int16_t, int16_t) override {}
  void ShowMouse() override {}
  void ApplyLineStyle() override {}
  void ResetLineStyle() override {}
  void SetLineStyle(int16_t) override {}
  void SetPerspective(int16_t, int16_t, int16_t, int16_t, int16_t, int16_t, int16_t, int16_t, int16_t,
                      int16_t) override {}
  void PerspectiveOn() override {}
  void PerspectiveOff() override {}
  void MapPoint(int16_t&, int16_t&) override {}
  void Line(int16_t, int16_t, int16_t, int16_t, int16_t) override {}
  void Rectangle(int16_t, int16_t, int16_t, int16_t, int16_t) override {}
  void FilledBox(int16_t, int16_t, int16_t, int16_t, int16_t) override {}
  void Arc3(int16_t, int16_t, int16_t, int16_t, int16_t, int16_t, int16_t) override {}
  void EllipseInQuad(int16_t, int16_t, int16_t, int16_t, int16_t, int16_t, int16_t, int16_t, int16_t,
                     int16_t) override {}
  void Curve(int16_t, int16_t, int16_t, int16_t, int16_t, int16_t, int16_t, int16_t, int16_t, int16_t) override {}
  void FloodFill(int16_t, int16_t, int16_t, int16_t) override {}
  void StoreIcon(std::string_view, const Icon&) override {}
  void DrawIconByName(std::string_view, int16_t, int16_t) override {}
  bool HasIcon(std::string_view) override { return false; }
  const Icon* IconPtr(std::string_view) override { return nullptr; }
  void ScrollArea(int16_t, int16_t, int16_t, int16_t, int16_t, int16_t) override {}
  void SaveArea(int16_t, int16_t, int16_t, int16_t, int16_t) override {}
  void RestoreArea(int16_t, int16_t, int16_t) override {}
  void OutText(std::string_view, int16_t, int16_t, int16_t, int16_t) override {}
  void LoadFont(std::string_view) override {}
  void Bevel(int16_t, int16_t, int16_t, int16_t, int16_t, int16_t, int16_t, int16_t) override {}
  void ScrollBar(uint8_t, int16_t, int16_t, int16_t, int16_t) override {}
  void HThumbRaised(int16_t, int16_t) override {}
  void HThumbFlat(int16_t, int16_t) override {}
  void VThumbRaised(int16_t, int16_t) override {}
  void VThumbFlat(int16_t, int16_t) override {}
  void PathPoint(int16_t, int16_t, uint8_t) override {}
  bool AtLastPoint(int16_t, int16_t) override { return false; }
  void PathSegment(int16_t, int16_t, int16_t, int16_t, int16_t, int16_t, int16_t, int16_t, int16_t,
                   int16_t) override {}
};

}  // namespace gfxui
