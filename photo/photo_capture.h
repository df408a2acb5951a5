// ZQPHOTO's road: the operator names a GIF picture, may have its palette
// turned grey, drags a rectangle of at most 501 x 351 pixels over it and
// confirms with the right button or a key; the rectangle goes to the
// top-left corner of the screen, is saved as "\KIVOZQ\JPEG\ZQPHOTO.GIF",
// and MAKEJFIF turns it into "\KIVOZQ\JPEG\" + the picture's base name +
// ".JPG".  The temporary GIF is deleted whatever MAKEJFIF did.
//
// The selection is drawn in XOR over the picture, so it comes and goes
// without repainting: the crosshair follows the mouse; with the left button
// held the rubber band runs from the anchor to the mouse; released, the
// rectangle stays drawn until a new press starts another.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "gfxui/screen_services.h"

namespace photo {

constexpr std::string_view kTempGif = "\\KIVOZQ\\JPEG\\ZQPHOTO.GIF";
constexpr std::string_view kJpegFolder = "\\KIVOZQ\\JPEG\\";
constexpr std::string_view kConverter = "\\KIVOZQ\\JPEG\\MAKEJFIF";
constexpr std::string_view kBanner = " Click LAST BUTTON when Done ";
constexpr size_t kPictureNameMax = 42;
// The band reaches at most this far from its anchor: 501 x 351 pixels.
constexpr int16_t kMaxDragX = 500, kMaxDragY = 350;
// The exit code when no graphical display can be opened at all.
constexpr int kNoDisplayExit = 2;

struct SelectionState {
  int16_t crossX = 10, crossY = 10;  // the crosshair, and the band's moving corner
  int16_t anchorX = -1, anchorY = 0; // anchorX -1: no rectangle was ever started
  int16_t endX = 0, endY = 0;        // the finished rectangle's other corner
  bool dragging = false;
  int16_t buttons = 0, previousButtons = 0;  // 1 left, 2 right, 0 none (or both)
  bool done = false;
  int16_t xorColour = 15;
  bool grey = false;
  int16_t width = 0, height = 0;
};

SelectionState& Selection() noexcept;

// XOR drawings in the XOR colour; drawn twice at the same place they leave
// the screen as it was.  The crosshair's arms are 10 pixels each way.
void DrawCrosshair();
// The band from the anchor to the crosshair.
void DrawSelection();
// The finished rectangle, from the anchor to the end corner.
void DrawFinishedRectangle();

// One pass of the selection loop with this pass's mouse and keyboard test.
// A key or the right button alone ends the selection; one that comes while
// the left button still holds the band finishes the band where it is
// shown, as if the button had been let go there.
void SelectionPass(int16_t buttons, int16_t mouseX, int16_t mouseY, bool keyWaiting);

// The picture's name without its folder ("\" or "/") and without what
// follows its last ".": "C:\PHOTOS\PIC.GIF" gives "PIC", "MY.PHOTO.GIF"
// "MY.PHOTO".
std::string PictureBaseName(std::string_view pictureName);
// 0.30 R + 0.59 G + 0.11 B on 6-bit values, rounded to the nearest.
uint8_t GreyValue(uint8_t r, uint8_t g, uint8_t b) noexcept;
void GreyPalette(gfxui::Palette& palette) noexcept;
// The palette entry the selection is drawn with: the one nearest to white,
// or 255 when that is entry 0 (XOR with 0 would show nothing).
int16_t SelectionColour();

// MAKEJFIF's command as its words: the converter, the temporary GIF and
// the JPEG.  The base name stays one word whatever it holds.
std::vector<std::string> ConverterCommandLine(std::string_view baseName);
// Runs the command through the program runner with the memory swapped
// out, and comes back to the current folder; the runner's result.
uint16_t RunConverter(const std::vector<std::string>& words);

// The program; its exit code.
int PhotoCaptureMain(const std::vector<std::string>& args);

}  // namespace photo
