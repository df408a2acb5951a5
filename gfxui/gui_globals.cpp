/*
 * Holds the single shared state object, handed out by reference and reset by assignment.
 */
#include "gfxui/gui_globals.h"

namespace gfxui {
namespace {

GuiGlobalsState g_globals;

}  // namespace

GuiGlobalsState& GuiGlobals() noexcept { return g_globals; }

void GuiGlobalsInit() noexcept { g_globals = GuiGlobalsState{}; }

}  // namespace gfxui
