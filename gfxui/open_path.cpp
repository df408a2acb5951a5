/*
 * Collects vertices in g_path and draws them in one of two ways. PathFill passes them all as one
 * polygon and ignores the flags, while PathDraw uses the flags to tell lines from moves. Neither
 * empties the path, so it can be filled and then drawn, and PathReset has to run before a new one
 * is begun.
 */
#include "gfxui/open_path.h"

#include <vector>

#include "gfxui/draw_wrappers.h"
#include "gfxui/gfx_helpers.h"
#include "gfxui/screen_services.h"
#include "gfxui/ui_layer.h"
#include "platform/gx/draw.h"

namespace gfxui {

namespace {

OpenPathState g_path;

}  // namespace

OpenPathState& OpenPath() noexcept { return g_path; }

void ResetOpenPath() noexcept { g_path = OpenPathState{}; }

void PathReset() noexcept {
  g_path.PathCount = 0;
  g_path.PathLastX = -1;
  g_path.PathLastY = -1;
  g_path.PathPoints.fill(PathVertex{});
}

void PathAdd(int16_t x, int16_t y, uint8_t flag) {
  if (g_path.PathCount >= kPathMax) {
    Tone(300, 5);
    return;
  }
  const PathVertex last = g_path.PathPoints[g_path.PathCount];
  // An equal second vertex is kept, so a path of a single point still has the two vertices
  // PathDraw asks for.
  if (g_path.PathCount > 1 && last.x == x && last.y == y) return;
  ++g_path.PathCount;
  g_path.PathPoints[g_path.PathCount] = PathVertex{x, y};
  g_path.PathFlags[g_path.PathCount] = flag;
}

void PathFill(int16_t colour) {
  if (UiLayer().NoDisplay == 1) return;
  SetFillColour(colour);
  std::vector<int16_t> points;
  points.reserve(static_cast<size_t>(g_path.PathCount) * 2);
  for (int k = 1; k <= g_path.PathCount; ++k) {
    points.push_back(g_path.PathPoints[static_cast<size_t>(k)].x);
    points.push_back(g_path.PathPoints[static_cast<size_t>(k)].y);
  }
  platform::GxPolygon(points.data(), static_cast<int16_t>(g_path.PathCount), platform::kGxFilled);
}

void PathDraw(int16_t colour) {
  if (UiLayer().NoDisplay == 1 || g_path.PathCount < 2) return;
  GfxSetColour(colour);
  GfxMoveTo(g_path.PathPoints[1].x, g_path.PathPoints[1].y);
  // Starts at 2 because the first vertex is reached by the move above, whatever its flag says.
  for (int k = 2; k <= g_path.PathCount; ++k) {
    const PathVertex v = g_path.PathPoints[static_cast<size_t>(k)];
    if (g_path.PathFlags[static_cast<size_t>(k)] == 1) {
      GfxLineTo(v.x, v.y);
    } else {
      GfxMoveTo(v.x, v.y);
    }
  }
}

}  // namespace gfxui
