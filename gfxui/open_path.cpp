#include "gfxui/open_path.h"

#include <vector>

#include "gfxui/draw_wrappers.h"
#include "gfxui/gfx_helpers.h"
#include "gfxui/screen_services.h"
#include "gfxui/ui_layer.h"
#include "platform/gx/draw.h"

namespace gfxui {

std::array<PathVertex, kPathMax + 1> PathPoints;
std::array<uint8_t, kPathMax + 1> PathFlags;
uint16_t PathCount = 0;
int16_t PathLastX = -1, PathLastY = -1;

void PathReset() noexcept {
  PathCount = 0;
  PathLastX = -1;
  PathLastY = -1;
  PathPoints.fill(PathVertex{});
}

void PathAdd(int16_t x, int16_t y, uint8_t flag) {
  if (PathCount >= kPathMax) {
    Tone(300, 5);
    return;
  }
  if (PathCount > 1 && PathPoints[PathCount].x == x && PathPoints[PathCount].y == y) return;
  ++PathCount;
  PathPoints[PathCount] = PathVertex{x, y};
  PathFlags[PathCount] = flag;
}

void PathFill(int16_t colour) {
  if (NoDisplay == 1) return;
  SetFillColour(colour);
  std::vector<int16_t> points;
  points.reserve(static_cast<size_t>(PathCount) * 2);
  for (int k = 1; k <= PathCount; ++k) {
    points.push_back(PathPoints[static_cast<size_t>(k)].x);
    points.push_back(PathPoints[static_cast<size_t>(k)].y);
  }
  platform::GxPolygon(points.data(), static_cast<int16_t>(PathCount), platform::kGxFilled);
}

void PathDraw(int16_t colour) {
  if (NoDisplay == 1 || PathCount < 2) return;
  GfxSetColour(colour);
  GfxMoveTo(PathPoints[1].x, PathPoints[1].y);
  for (int k = 2; k <= PathCount; ++k) {
    const PathVertex v = PathPoints[static_cast<size_t>(k)];
    if (PathFlags[static_cast<size_t>(k)] == 1) {
      GfxLineTo(v.x, v.y);
    } else {
      GfxMoveTo(v.x, v.y);
    }
  }
}

}  // namespace gfxui
