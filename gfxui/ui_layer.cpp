/*
 * Defines the drawing settings the toolkit shares, with their start values.
 */
#include "gfxui/ui_layer.h"

namespace gfxui {

uint8_t NoDisplay = 0;
std::string DataDir;
int16_t OutputMode = 0;

int16_t UiOutputMode() noexcept { return OutputMode; }

}  // namespace gfxui
