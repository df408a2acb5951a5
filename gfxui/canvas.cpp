/*
 * Draws lines and boxes within a viewport, with optional perspective, and keeps the kit's clip
 * window and the mouse pointer in order around each drawing. A drawing hides the pointer if it is
 * near, applies the viewport, draws, resets the viewport and shows the pointer again. Whether the
 * pointer was hidden is kept in one flag shared by every Canvas, so HideMouseNear and ShowMouse
 * must come in pairs that do not nest.
 */
#include "gfxui/canvas.h"

#include "gfxui/draw_wrappers.h"
#include "gfxui/mouse_pointer.h"
#include "platform/gx/draw.h"
#include "platform/gx/text.h"

namespace gfxui {

namespace {

CanvasModuleState g_canvas;

struct LineKind {
  int16_t kind, thickness;
};
// By style: solid, dotted, dashed, then the same three pixels thick.
constexpr LineKind kLineKinds[6] = {{0, 1}, {1, 1}, {3, 1}, {0, 3}, {1, 3}, {3, 3}};

}  // namespace

CanvasModuleState& CanvasModule() noexcept { return g_canvas; }

void ResetCanvasModule() noexcept { g_canvas = CanvasModuleState{}; }

// Virtual calls in a constructor run Canvas's own versions even for a derived class, so NullCanvas
// uses the Silent constructor to avoid this drawing setup.
Canvas::Canvas() {
  platform::GxSetRomFont(platform::kGxRomFont8x16, 0);
  SetLineStyle(0);
  Corners = {CanvasPoint{0, 0}, CanvasPoint{639, 0}, CanvasPoint{639, 479}, CanvasPoint{0, 479}};
  ResetViewport();
}

void Canvas::SetViewport(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  ViewX1 = x1;
  ViewY1 = y1;
  ViewX2 = x2;
  ViewY2 = y2;
  GfxSetClipWindow(0, 0, Screen().ScreenMaxX, Screen().ScreenMaxY, 1);
}

void Canvas::ApplyViewport() { GfxSetClipWindow(ViewX1, ViewY1, ViewX2, ViewY2, 1); }

void Canvas::ResetViewport() { GfxSetClipWindow(0, 0, Screen().ScreenMaxX, Screen().ScreenMaxY, 1); }

void Canvas::HideMouseNear(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  g_canvas.CanvasPointerHidden = 0;
  const MousePoint mouse = MousePointer().MousePlace;
  // The mouse place is in screen pixels, the rectangle in viewport pixels: with ViewX1 100, a
  // mouse at 150 is compared as 50.
  const int mx = mouse.x - ViewX1, my = mouse.y - ViewY1;
  if (x1 > x2) SwapInts(x1, x2);
  if (y1 > y2) SwapInts(y1, y2);
  if (x1 - 24 <= mx && mx <= x2 + 24 && y1 - 16 <= my && my <= y2 + 16) {
    g_canvas.CanvasPointerHidden = 1;
    HidePointer();
  }
}

void Canvas::ShowMouse() {
  // Does nothing unless HideMouseNear hid the pointer, so it may be called after any drawing.
  if (g_canvas.CanvasPointerHidden == 1) {
    ShowPointer();
    g_canvas.CanvasPointerHidden = 0;
  }
}

void Canvas::ApplyLineStyle() {
  const LineKind k = LineStyle >= 0 && LineStyle <= 5 ? kLineKinds[LineStyle] : kLineKinds[0];
  GfxSetLineKind(k.kind, 0, k.thickness);
}

void Canvas::ResetLineStyle() {
  GfxSetLineKind(0, 0, 1);
  LineStyle = 0;
}

// The style lasts for one Line or Rectangle, since both end with ResetLineStyle; set it again
// before the next.
void Canvas::SetLineStyle(int16_t style) { LineStyle = style; }

void Canvas::SetPerspective(int16_t du, int16_t dv, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x3,
                            int16_t y3, int16_t x4, int16_t y4) {
  SourceWidth = du;
  SourceHeight = dv;
  Corners = {CanvasPoint{x1, y1}, CanvasPoint{x2, y2}, CanvasPoint{x3, y3}, CanvasPoint{x4, y4}};
}

void Canvas::PerspectiveOn() { PerspectiveFlag = 1; }
void Canvas::PerspectiveOff() { PerspectiveFlag = 0; }

void Canvas::MapPoint(int16_t& x, int16_t& y) {
  // With perspective off the point stays as it is, so callers need not check the flag.
  if (PerspectiveFlag == 0) return;
  const CanvasPoint p = QuadMapPoint(Corners[0], Corners[1], Corners[2], Corners[3], x, y, SourceWidth, SourceHeight);
  x = p.x;
  y = p.y;
}

void Canvas::Line(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour) {
  MapPoint(x1, y1);
  MapPoint(x2, y2);
  // Comes after the mapping, because the pointer must be clear of where the line really appears.
  HideMouseNear(x1, y1, x2, y2);
  ApplyViewport();
  ApplyLineStyle();
  GfxSetColour(colour);
  GfxLine(x1, y1, x2, y2);
  ResetLineStyle();
  ResetViewport();
  ShowMouse();
}

void Canvas::Rectangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour) {
  CanvasPoint c[4] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
  for (CanvasPoint& p : c) MapPoint(p.x, p.y);
  HideMouseNear(x1, y1, x2, y2);
  ApplyViewport();
  ApplyLineStyle();
  GfxSetColour(colour);
  // The modulo joins the fourth corner back to the first. Four separate lines are needed, as the
  // mapped sides may be slanted.
  for (int i = 0; i < 4; ++i) GfxLine(c[i].x, c[i].y, c[(i + 1) % 4].x, c[(i + 1) % 4].y);
  ResetLineStyle();
  ResetViewport();
  ShowMouse();
}

void Canvas::FilledBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour) {
  HideMouseNear(x1, y1, x2, y2);
  ApplyViewport();
  // In perspective the box can become any quadrilateral, which a bar cannot fill, so its corners
  // go to the polygon call as x, y pairs.
  if (PerspectiveFlag == 1) {
    CanvasPoint c[4] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
    int16_t points[8];
    for (int i = 0; i < 4; ++i) {
      MapPoint(c[i].x, c[i].y);
      points[2 * i] = c[i].x;
      points[2 * i + 1] = c[i].y;
    }
    SetFillColour(colour);
    platform::GxPolygon(points, 4, platform::kGxFilled);
  } else {
    SetFillColour(colour);
    GfxBar(x1, y1, x2, y2);
  }
  ResetViewport();
  ShowMouse();
}

}  // namespace gfxui
