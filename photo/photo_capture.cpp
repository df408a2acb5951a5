/*
 * Runs the whole program: it shows a GIF, lets the operator drag a rectangle over it, copies that
 * rectangle to the top-left corner, saves it as a temporary GIF and has an external converter make
 * the JPEG. One SelectionState carries the crosshair, the corners and the outline colour from step
 * to step. Outlines are drawn by XOR, so a second identical drawing erases the first; the erasing
 * call therefore has to come before the coordinates it reads are changed. Modules, options,
 * picture palette and outline colour are set up in that order before the selection starts.
 */
#include "photo/photo_capture.h"

#include <cmath>

#include "gfxui/canvas.h"
#include "gfxui/dialogs.h"
#include "gfxui/draw_wrappers.h"
#include "gfxui/gfx_helpers.h"
#include "gfxui/gui_globals.h"
#include "gfxui/kit_memory.h"
#include "gfxui/mouse_pointer.h"
#include "gfxui/ui_layer.h"
#include "photo/options.h"
#include "platform/console/bios_keys.h"
#include "platform/console/console.h"
#include "platform/dos/file.h"
#include "platform/dos/path.h"
#include "platform/gx/gif.h"
#include "platform/gx/kit.h"
#include "platform/gx/window.h"
#include "platform/runtime/heap.h"
#include "platform/runtime/runtime.h"
#include "services/serial/bios.h"
#include "services/serial/fossil.h"
#include "services/serial/port_table.h"
#include "services/serial/uart.h"
#include "services/system/error_report.h"
#include "services/system/multitasker.h"
#include "services/system/support.h"
#include "services/system/tick_timer.h"
#include "services/transfer/files.h"
#include "textui/file_utils.h"
#include "textui/program_runner.h"
#include "textui/strings.h"

namespace photo {
namespace {

using gfxui::Screen;

SelectionState g_selection;

constexpr int16_t kArm = 10;
constexpr int kRefusalMs = 3000;
constexpr int kNotFoundMs = 2000;
constexpr int kShowCopyMs = 2000;
constexpr int16_t kDrawCopy = 0, kDrawXor = 1;

int16_t I16(int v) { return static_cast<int16_t>(v); }

// An XOR outline from (x1, y1) to (x2, y2).
void XorRectangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  gfxui::GfxSetDrawMode(kDrawXor);
  gfxui::GfxSetColour(g_selection.xorColour);
  gfxui::GfxRectangle(x1, y1, x2, y2);
  // Copy mode is put back here, so that bars and text drawn later replace pixels instead of being
  // XORed into them.
  gfxui::GfxSetDrawMode(kDrawCopy);
}

void StartModules() {
  platform::InitDrives();
  platform::GxKernelInit();
  platform::GxGraphicsInit();
  platform::GxGifInit();
  gfxui::GuiGlobalsInit();
  gfxui::MousePointerUnitInit();
  gfxui::KitHeapInit();
  services::InstallHaltHook();
  gfxui::ScreenUnitInit();
  services::TimerUnitInit();
  services::DetectMultitasker();
  services::SupportUnitInit();
  services::PortTableInit();
  services::UartLayerInit();
  services::FossilLayerInit();
  services::BiosLayerInit();
  services::TransferUnitInit();
  gfxui::InitUiLayer();
  // A run-time error is reported on the text screen, so graphics go first.
  services::ErrorReportState().ErrorReportLeaveGraphics = [] { platform::GxSetMode(0); };
  // The hook that leaves graphics is set before the trap goes in, so an error caught from here on
  // finds it.
  services::InstallErrorTrap();
  textui::InitProgramRunner();
}

// The picture name the operator gives, or "" when the answer was blank.
std::string AskPictureName() {
  for (;;) {
    const std::string answer = gfxui::InputText("Gif File Name : ", "", "ZQphoto", "DONE", 42);
    std::string name = textui::UpperCase(textui::Trim(answer)).substr(0, kPictureNameMax);
    if (name.empty()) return name;
    // "CAT" becomes "CAT.GIF", while a name with ".GIF" anywhere in it stays as typed. The second
    // cut keeps the lengthened name within kPictureNameMax.
    if (name.find(".GIF") == std::string::npos) name = (name + ".GIF").substr(0, kPictureNameMax);
    // A size of 0 counts as not found, so an empty file also brings the question back.
    if (textui::FileSizeOf(name) != 0) return name;
    gfxui::ShowNoteWindow("ZQphoto", "Sorry " + name + " not found!");
    gfxui::WaitEvent(kNotFoundMs);
    gfxui::CloseNoteWindow();
  }
}

// The banner at the right end of the top row, over the whole screen: the
// dialogs left the drawing clipped to the 640 x 400 backdrop.
void DrawBanner() {
  gfxui::Canvas& canvas = *gfxui::UiLayer().canvas;
  canvas.SetViewport(0, 0, Screen().ScreenMaxX, Screen().ScreenMaxY);
  gfxui::SelectFont("SYS_8X16");
  gfxui::SetTextColour(g_selection.xorColour);
  gfxui::SetBackColour(gfxui::NearestColour(0, 0, 0, 0));
  canvas.UseRomFont = 1;
  // Characters are 8 pixels wide: on a screen with ScreenMaxX 639, a 20-character banner would
  // start at 639 - 160 = 479.
  gfxui::DrawText(kBanner, I16(Screen().ScreenMaxX - static_cast<int>(kBanner.size()) * 8), 0);
}

void SelectRectangle() {
  SelectionState& s = g_selection;
  s.done = false;
  s.dragging = false;
  while (!s.done) {
    const int16_t buttons = gfxui::PollMouse();
    // The key is noticed here but not taken; it stays queued for SelectionAccepted, which tells
    // Esc from the others.
    const bool keyWaiting = platform::KeyPressed();
    const gfxui::MousePoint mouse = gfxui::MousePointer().MousePlace;
    SelectionPass(buttons, mouse.x, mouse.y, keyWaiting);
    // Nothing to do until the mouse moves or a key comes.
    if (!s.done) services::GiveUpTimeSlice();
  }
}

// True when the selection is to be saved: no Esc came and a rectangle was
// made.  A key is taken whole, an extended one with its scan code.
bool SelectionAccepted() {
  // The key is read after KeyPressed has reported one, so ending with the mouse button doesn't
  // wait for the keyboard. Any key but Esc goes on to the second test, where -1 in anchorX stands
  // for no rectangle.
  if (platform::KeyPressed() && platform::ReadBiosKey().ascii == platform::kKeyEsc) return false;
  return g_selection.anchorX != -1;
}

// The rectangle alone in the top-left corner: the picture is drawn again
// under it first, so that no crosshair arm or banner pixel goes with it.
void CopyRectangle(const std::string& pictureName) {
  SelectionState& s = g_selection;
  // The outline is still on the screen, so drawing it once more takes it off; this uses the
  // corners exactly as the selection left them.
  DrawFinishedRectangle();
  if (s.endX < s.anchorX) gfxui::ExchangeInts(s.endX, s.anchorX);
  if (s.endY < s.anchorY) gfxui::ExchangeInts(s.endY, s.anchorY);
  // These are the last column and row of the copy, not pixel counts. A drag from (300, 200) to
  // (100, 50) is exchanged to run from (100, 50) to (300, 200), giving 200 and 150; the copy then
  // fills columns 0 to 200, and the clearing bars start at 201 and 151.
  s.width = I16(s.endX - s.anchorX);
  s.height = I16(s.endY - s.anchorY);
  const int16_t ground = gfxui::NearestColour(0, 0, 0, 0);
  gfxui::GfxSetFill(1, 0);
  gfxui::GfxBar(0, 0, Screen().ScreenMaxX, Screen().ScreenMaxY);
  platform::GxGifDisplay(pictureName, 0, 0, 0);
  platform::GxScreenCopy(s.anchorX, s.anchorY, s.endX, s.endY, 0, 0, 0, 0);
  gfxui::GfxSetFill(1, ground);
  gfxui::GfxBar(I16(s.width + 1), 0, Screen().ScreenMaxX, Screen().ScreenMaxY);
  gfxui::GfxBar(0, I16(s.height + 1), Screen().ScreenMaxX, Screen().ScreenMaxY);
}

// What the converter's result says went wrong, or "" when it made the file.
std::string ConverterFailure(uint16_t result, const std::string& jpeg) {
  // Results from kRunSwapFileFailed upward come from the runner, so they are sorted out before the
  // low byte is read as an exit code. The converter signals success with 1, which makes an exit
  // code of 0 a failure. Even after a 1, the JPEG must exist with some content.
  if (result >= textui::kRunSwapFileFailed) return "MAKEJFIF could not be started (runner result " +
                                                    std::to_string(result) + ")";
  if ((result & 0xFF) != 1) return "MAKEJFIF failed with exit code " + std::to_string(result & 0xFF);
  if (textui::FileSizeOf(jpeg) == 0) return "MAKEJFIF left no file";
  return {};
}

void SaveAndConvert(const std::string& baseName) {
  SelectionState& s = g_selection;
  platform::Delay(kShowCopyMs);
  // Saved while graphics are still up, because the picture is taken from the screen and StopUI
  // ends that display.
  const int16_t saved = platform::GxGifSave(kTempGif, 0, 0, s.width, s.height, 0);
  gfxui::StopUI();
  platform::ClrScr();
  platform::TextColor(14);
  if (saved < 0) {
    const std::string why = textui::DirExists(kJpegFolder) ? "it could not be written"
                                                           : "there is no folder " + std::string(kJpegFolder);
    platform::WriteLine("Could not save " + std::string(kTempGif) + ": " + why + ".");
    platform::WriteLine("No photo was made.");
    return;
  }
  const std::string jpeg = std::string(kJpegFolder) + baseName + ".JPG";
  platform::WriteLine("Saving as " + baseName + ".JPG, One Moment...");
  // Black while the converter runs; the failure message below and the end of PhotoCaptureMain both
  // go back to 14.
  platform::TextColor(0);
  const uint16_t result = RunConverter(ConverterCommandLine(baseName));
  // The temporary GIF goes as soon as the converter has returned, whether or not it succeeded.
  gfxui::DeleteMatching(kTempGif);
  if (const std::string failure = ConverterFailure(result, jpeg); !failure.empty()) {
    platform::TextColor(14);
    platform::WriteLine("No " + jpeg + " was made: " + failure + ".");
  }
}

}  // namespace

SelectionState& Selection() noexcept { return g_selection; }

// ------------------------------------------------------------ drawing

void DrawCrosshair() {
  const SelectionState& s = g_selection;
  gfxui::GfxSetDrawMode(kDrawXor);
  gfxui::GfxSetColour(s.xorColour);
  gfxui::GfxLine(I16(s.crossX - kArm), s.crossY, I16(s.crossX + kArm), s.crossY);
  gfxui::GfxLine(s.crossX, I16(s.crossY - kArm), s.crossX, I16(s.crossY + kArm));
  gfxui::GfxSetDrawMode(kDrawCopy);
}

// The band's moving corner is the crosshair position: call this before crossX and crossY change to
// erase the band, and after to draw it.
void DrawSelection() { XorRectangle(g_selection.anchorX, g_selection.anchorY, g_selection.crossX, g_selection.crossY); }

void DrawFinishedRectangle() {
  XorRectangle(g_selection.anchorX, g_selection.anchorY, g_selection.endX, g_selection.endY);
}

// ------------------------------------------------------------ the selection

void SelectionPass(int16_t buttons, int16_t mx, int16_t my, bool keyWaiting) {
  // Between passes the screen holds either the crosshair, with the finished rectangle if there is
  // one, or during a drag the band without the crosshair. Each branch below erases what is shown,
  // moves the coordinates and draws again, and the next pass relies on that.
  SelectionState& s = g_selection;
  s.buttons = buttons;
  if (keyWaiting || buttons == 2) s.done = true;
  if (s.dragging) {
    // The band is held to its size; the driver keeps its own position, so
    // the next pass starts from where the mouse really is.
    if (mx < s.anchorX && s.anchorX - mx > kMaxDragX) mx = I16(s.anchorX - kMaxDragX);
    if (my < s.anchorY && s.anchorY - my > kMaxDragY) my = I16(s.anchorY - kMaxDragY);
    if (mx > s.anchorX && mx - s.anchorX > kMaxDragX) mx = I16(s.anchorX + kMaxDragX);
    if (my > s.anchorY && my - s.anchorY > kMaxDragY) my = I16(s.anchorY + kMaxDragY);
    gfxui::MousePointer().MousePlace = {mx, my};
    if (s.done) {
      // Ended while the band is held: it becomes the rectangle as shown.
      s.dragging = false;
      // Taken from the band as last drawn, not from this pass's mouse position, so that
      // DrawFinishedRectangle later XORs the very same pixels.
      s.endX = s.crossX;
      s.endY = s.crossY;
      s.previousButtons = buttons;
      return;
    }
  }
  // Nothing changed, so nothing is redrawn. A mouse pushed further beyond the drag limit ends here
  // too, since it is held to the same point.
  if (mx == s.crossX && my == s.crossY && buttons == s.previousButtons) return;
  if (buttons == 1 && s.dragging) {
    DrawSelection();
    s.crossX = mx;
    s.crossY = my;
    DrawSelection();
  } else if (buttons == 1) {
    // The old rectangle has to go before the anchor moves, because its outline is drawn from the
    // anchor. On the first press anchorX is -1 and there is none to erase.
    if (s.anchorX != -1) DrawFinishedRectangle();
    DrawCrosshair();
    s.anchorX = s.crossX = mx;
    s.anchorY = s.crossY = my;
    DrawSelection();
    s.dragging = true;
  } else if (buttons == 0 && s.dragging) {
    s.dragging = false;
    DrawSelection();
    // The end corner and the crosshair get the same point, so the outline drawn next is the one
    // DrawFinishedRectangle can erase later.
    s.endX = s.crossX = mx;
    s.endY = s.crossY = my;
    DrawSelection();
    DrawCrosshair();
  } else {
    DrawCrosshair();
    s.crossX = mx;
    s.crossY = my;
    DrawCrosshair();
    s.dragging = false;
  }
  s.previousButtons = buttons;
}

// ------------------------------------------------------------ names and colours

std::string PictureBaseName(std::string_view pictureName) {
  std::string base(pictureName);
  // The folder goes first, so a dot in its name can't cut the result: "A.B\CAT" gives "CAT", and
  // "PICS\CAT.V2.GIF" gives "CAT.V2".
  const size_t folder = base.find_last_of("\\/");
  if (folder != std::string::npos) base.erase(0, folder + 1);
  const size_t dot = base.find_last_of('.');
  if (dot != std::string::npos) base.erase(dot);
  return base;
}

uint8_t GreyValue(uint8_t r, uint8_t g, uint8_t b) noexcept {
  // The weights add up to 1, so the result stays within 0 to 255. For (10, 20, 30) the sum is 3 +
  // 11.8 + 3.3 = 18.1, which rounds to 18.
  const long double grey = 0.3L * r + 0.59L * g + 0.11L * b;
  return static_cast<uint8_t>(std::lround(static_cast<double>(grey)));
}

void GreyPalette(gfxui::Palette& palette) noexcept {
  for (size_t i = 0; i < 256; ++i) {
    uint8_t* entry = &palette[i * 3];
    // GreyValue receives the three old components before any of them is overwritten. Entry 10, for
    // example, takes up bytes 30 to 32.
    entry[0] = entry[1] = entry[2] = GreyValue(entry[0], entry[1], entry[2]);
  }
}

int16_t SelectionColour() {
  const int16_t white = gfxui::NearestColour(255, 255, 255, 0);
  // XOR with 0 would leave the pixels as they are and the outline invisible, so 255 stands in for
  // it.
  return white == 0 ? int16_t{255} : white;
}

// ------------------------------------------------------------ the converter

std::vector<std::string> ConverterCommandLine(std::string_view baseName) {
  // The name is joined straight onto kJpegFolder, so that constant must bring its own separator.
  // SaveAndConvert builds the same path to check for the result; change both together.
  return {std::string(kConverter), std::string(kTempGif), std::string(kJpegFolder) + std::string(baseName) + ".JPG"};
}

uint16_t RunConverter(const std::vector<std::string>& words) {
  // The current folder is put back after the run, so relative names used afterwards, such as the
  // temporary GIF's, resolve as before.
  const std::string home = platform::CurrentDir();
  const uint16_t result = textui::RunCommandWords(words, 1, 0xFFFF, true);
  platform::ChangeDir(home);
  return result;
}

// ------------------------------------------------------------ the program

int PhotoCaptureMain(const std::vector<std::string>& args) {
  // Before anything starts: without a display the program has nothing to
  // show, and says so plainly rather than through the run-time error report.
  std::string why;
  if (!platform::GxDisplayAvailable(why)) {
    platform::ReportLine("zqphoto: no graphical display can be opened (" + why + ").");
    return kNoDisplayExit;
  }
  StartModules();
  ParseCommandLine(args);
  // The terminal shows the program's lines; the mouse is the window's.
  if (!platform::CurrentConsoleBackend())
    platform::SetConsoleBackend(platform::MakeTerminalBackend(platform::TerminalMouse::Ignored));
  platform::GxSetWindowTitle("ZQphoto");

  gfxui::StartUI();
  gfxui::SetDisplayMode(DisplayChoice());
  if (Screen().ColourCount == 16) {
    gfxui::StopUI();
    platform::WriteLine("Sorry... This program requires a 256 colour SVGA display.");
    platform::WriteLine();
    platform::Delay(kRefusalMs);
    return 0;
  }
  gfxui::SelectFont("TINY_6X6");
  gfxui::SelectFont("SYS_8X16");
  gfxui::SetDacBlock(Screen().ScreenPalette, 0, 255);

  const std::string pictureName = AskPictureName();
  if (pictureName.empty()) {
    gfxui::ScreenDone();
    return 0;
  }
  const std::string baseName = PictureBaseName(pictureName);
  SelectionState& s = g_selection;
  // The reset comes before the grey question, whose answer it would otherwise wipe out.
  s = SelectionState{};
  s.grey = gfxui::AskYesNo("Gray Scale Gif Image (May look Crisper)?", "ZQphoto", "YES", "NO");
  platform::GxGifReadPalette(platform::kGxPaletteDisplay, pictureName, Screen().ScreenPalette.data());
  // Greying changes just the palette; the picture's pixel values stay the same.
  if (s.grey) GreyPalette(Screen().ScreenPalette);
  gfxui::SetDacBlock(Screen().ScreenPalette, 0, 255);

  // Chosen once the picture's palette has replaced the one used for the dialogs.
  s.xorColour = SelectionColour();
  gfxui::SetPointerKind(0);
  gfxui::SetMouseLimits(0, 0, Screen().ScreenMaxX, Screen().ScreenMaxY);
  platform::GxGifDisplay(pictureName, 0, 0, 0);
  DrawBanner();
  // The first SelectionPass that sees a change erases a crosshair by XOR, so one has to be on the
  // screen already.
  DrawCrosshair();
  SelectRectangle();

  if (!SelectionAccepted()) {
    gfxui::StopUI();
    return 0;
  }
  CopyRectangle(pictureName);
  SaveAndConvert(baseName);
  platform::TextColor(14);
  return 0;
}

}  // namespace photo
