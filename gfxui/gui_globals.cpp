#include "gfxui/gui_globals.h"

#include "platform/pc/bios_tick.h"

namespace gfxui {

uint16_t ZOrderCounter = 5;
TickCountSource TickPointer = platform::BiosTickCount;

void GuiGlobalsInit() noexcept {
  ZOrderCounter = 5;
  TickPointer = platform::BiosTickCount;
}

}  // namespace gfxui
