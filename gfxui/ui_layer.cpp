#include "gfxui/ui_layer.h"

namespace gfxui {

uint8_t NoDisplay = 0;
std::string DataDir;

}  // namespace gfxui
