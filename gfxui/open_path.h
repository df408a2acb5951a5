// The open path of the screen services: a list of vertices that the
// Canvas's path operations fill, each reached by a line or starting a new
// stroke, to be filled as one polygon or drawn as its strokes.
#pragma once
#include <array>
#include <cstdint>

namespace gfxui {

struct PathVertex {
  int16_t x = 0, y = 0;
};
constexpr int kPathMax = 2048;
// The path, its members at the values the program starts with.  Entries
// 1..PathCount are the vertices; entry 0 is not used.
struct OpenPathState {
  std::array<PathVertex, kPathMax + 1> PathPoints{};
  std::array<uint8_t, kPathMax + 1> PathFlags{};  // 1: reached by a line
  uint16_t PathCount = 0;
  // The last point handed to the Canvas's path operation.
  int16_t PathLastX = -1, PathLastY = -1;
};

OpenPathState& OpenPath() noexcept;
// Puts the whole state back, flags too, as the program starts with it.
void ResetOpenPath() noexcept;

// An empty path: no vertices and no last point; the flags are left as
// they are.
void PathReset() noexcept;
// A full path sounds a short tone and drops the vertex; a vertex equal to
// the last one is dropped from the third vertex on.
void PathAdd(int16_t x, int16_t y, uint8_t flag);
void PathFill(int16_t colour);
void PathDraw(int16_t colour);

}  // namespace gfxui
