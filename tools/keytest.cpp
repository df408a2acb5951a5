// Shows what the console makes of the keys and the mouse of the terminal it
// runs in: each key as its BIOS pair, each change of the mouse as cell and
// buttons.  For checking a terminal by hand; Esc three times in a row ends it.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/console/bios_keys.h"
#include "platform/console/console.h"
#include "platform/console/mouse.h"
#include "platform/runtime/runtime.h"

namespace {

void Header() {
  platform::SetTextAttr(0x1E);
  platform::GotoXY(1, 1);
  platform::ClrEol();
  platform::WriteText(" keytest \xB3 keys and mouse as the programs see them \xB3 Esc Esc Esc quits");
  platform::SetTextAttr(0x07);
  platform::GotoXY(1, 2);
  platform::WriteText("\xC9\xCD\xCD\xBB \x01\x02\x03\x04\x05\x06 \xB0\xB1\xB2\xDB \x82t\x82 Ins: cursor shape");
  platform::GotoXY(1, 3);
}

int KeyTest(const std::vector<std::string>&) {
  auto backend = platform::MakeTerminalBackend();
  if (!backend) {
    std::fprintf(stderr, "keytest needs a terminal\n");
    return 1;
  }
  platform::SetConsoleBackend(std::move(backend));
  platform::SetTextMode(25);
  platform::MouseReset();
  platform::MouseSetCellSize(8, 8);
  Header();
  int escapes = 0;
  bool block = false;
  int lastX = -1, lastY = -1, lastButtons = -1;
  char line[80];
  while (escapes < 3) {
    platform::WaitForInput(10);
    int x, y;
    platform::MouseGetPosition(x, y);
    const int buttons = platform::MouseButtons();
    if (x != lastX || y != lastY || buttons != lastButtons) {
      std::snprintf(line, sizeof line, "mouse col %d row %d buttons %d", x / 8, y / 8, buttons);
      platform::WriteLine(line);
      lastX = x, lastY = y, lastButtons = buttons;
    }
    while (platform::KeyPressed()) {
      platform::BiosKey k = platform::ReadBiosKey();
      escapes = k.ascii == platform::kKeyEsc ? escapes + 1 : 0;
      if (k.ascii == 0 && k.scan == platform::kScanIns) {
        block = !block;
        platform::SetCursorShape(block ? 0 : 6, 7);
      }
      std::snprintf(line, sizeof line, "key ascii %3d scan %3d  ", k.ascii, k.scan);
      platform::WriteText(line);
      if (k.ascii >= 32) platform::WriteChar(static_cast<char>(k.ascii));
      platform::WriteLine();
    }
  }
  platform::WriteLine("keytest ended");
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return platform::RunMain(argc, argv, KeyTest); }
