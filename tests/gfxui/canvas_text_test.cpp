// Canvas text: loading BitFont files (shipped, missing, short, long, of
// unknown names), glyphs drawn from the file or the ROM font, backspaces,
// the pointer's rectangle, brace codes and colour codes.
#include "gfxui/canvas_text.h"

#include <array>

#include "gfxui/ui_layer.h"
#include "platform/gx/draw.h"
#include "platform/gx/rom_font.h"
#include "platform/gx/text.h"
#include "tests/gfxui/canvas_fixture.h"
#include "tests/support/temp_board.h"

namespace gfxui {
namespace {

// A font file whose glyph for `code` has the given rows (bit 0 leftmost).
std::string FontFile(std::initializer_list<std::pair<int, std::vector<uint8_t>>> glyphs) {
  // Glyphs that are not listed stay all zero, which is blank.
  std::string f(kBitFontBytes, '\0');
  // Each character has 20 bytes, starting with code 32, so 'A' (65) begins at 33 * 20 = 660. Codes
  // must be at least 32, and more than 20 rows would run into the next character's record.
  for (const auto& [code, rows] : glyphs)
    for (size_t r = 0; r < rows.size(); ++r) f[static_cast<size_t>((code - 32) * 20) + r] = static_cast<char>(rows[r]);
  return f;
}

// Every OutText and HideMouseNear call, and the drawing itself.
class RecordingCanvas : public Canvas {
 public:
  // The text is copied into a string of its own, since the view passed in need not outlive the
  // call. The defaulted comparison lets a whole list of calls be checked at once.
  struct Text {
    std::string text;
    int16_t x, y, colour, back;
    bool operator==(const Text&) const = default;
  };
  // The call is recorded before it is drawn, with the coordinates as passed, so clipping has no
  // effect on the list.
  void OutText(std::string_view t, int16_t x, int16_t y, int16_t colour, int16_t back) override {
    texts.push_back({std::string(t), x, y, colour, back});
    Canvas::OutText(t, x, y, colour, back);
  }
  // This also catches the call that Canvas::OutText itself makes, which is how the rectangle kept
  // clear of the pointer can be tested.
  void HideMouseNear(int16_t x1, int16_t y1, int16_t x2, int16_t y2) override {
    near.push_back({x1, y1, x2, y2});
    Canvas::HideMouseNear(x1, y1, x2, y2);
  }
  std::vector<Text> texts;
  std::vector<std::array<int16_t, 4>> near;
};

// Adds a temporary folder holding copies of the shipped fonts, so a test can overwrite or add font
// files without touching the build's own.
class CanvasText : public CanvasTest {
 protected:
  void SetUp() override {
    CanvasTest::SetUp();
    board = std::make_unique<testsupport::TempBoard>();
    for (const char* f : {"SYS_8X16.BIT", "SYS_7X16.BIT", "TINY_6X6.BIT"}) board->Write(std::string("ZQDRAW/") + f, Shipped(f));
    // The font folder is named the DOS way, with a trailing backslash, while the files above are
    // written with a forward slash; both have to lead to the same place.
    UiLayer().DataDir = "ZQDRAW\\";
  }
  void TearDown() override {
    board.reset();
    CanvasTest::TearDown();
  }
  std::unique_ptr<testsupport::TempBoard> board;
};

TEST_F(CanvasText, ShippedFontsLoadWithTheMetricsOfTheirNames) {
  struct Case {
    const char* asked;
    const char* name;
    int16_t kind, advance, height;
  };
  // Names are accepted in any letter case and kept in capitals. All three load into one canvas,
  // and kind 0 comes last, so its 0 has to be set and cannot be a leftover from the start.
  for (const Case& c : {Case{"SYS_7X16", "SYS_7X16", 1, 7, 16}, Case{"tiny_6x6", "TINY_6X6", 2, 6, 6},
                        Case{"Sys_8x16", "SYS_8X16", 0, 8, 16}}) {
    SCOPED_TRACE(c.asked);
    canvas->LoadFont(c.asked);
    EXPECT_EQ(canvas->Font.name, c.name);
    EXPECT_EQ(canvas->FontKind, c.kind);
    EXPECT_EQ(canvas->Font.advance, c.advance);
    EXPECT_EQ(canvas->Font.height, c.height);
    const std::string file = Shipped(std::string(c.name) + ".BIT");
    // The size must be settled first, because the comparison below reads that many bytes from the
    // glyph array.
    ASSERT_EQ(file.size(), static_cast<size_t>(kBitFontBytes));
    EXPECT_EQ(std::memcmp(canvas->Font.glyphs.data(), file.data(), file.size()), 0);
  }
}

TEST_F(CanvasText, ShippedFontsHoldEveryPrintableCharacter) {
  for (const char* f : {"SYS_8X16.BIT", "SYS_7X16.BIT", "TINY_6X6.BIT"}) {
    const std::string file = Shipped(f);
    ASSERT_EQ(file.size(), static_cast<size_t>(kBitFontBytes)) << f;
    // The cell is worked out from the file name: its fifth character gives a width of 8 or 7,
    // otherwise 6. TINY_6X6 is allowed 7 rows because drawing goes one row past the font's height.
    const int width = f[4] == '8' ? 8 : f[4] == '7' ? 7 : 6, rows = f[0] == 'T' ? 7 : 16;
    // 32 is left out because a blank may be empty, and 255 because it has no glyph.
    for (int code = 33; code <= 254; ++code) {
      int lit = 0, outside = 0;
      for (int r = 0; r < 20; ++r) {
        // The cast keeps a byte with its top bit set from turning negative where char is signed.
        const auto bits = static_cast<uint8_t>(file[static_cast<size_t>((code - 32) * 20 + r)]);
        for (int c = 0; c < 8; ++c) {
          if (((bits >> c) & 1) == 0) continue;
          ++lit;
          // Bit 0 is the leftmost pixel, so the bit number is also the column. The test adds 1 for
          // a lit pixel outside the cell, 0 otherwise.
          outside += c >= width || r >= rows;
        }
      }
      EXPECT_GT(lit, 0) << f << " " << code;      // nothing left blank
      EXPECT_EQ(outside, 0) << f << " " << code;  // nothing beyond the cell
    }
  }
}

TEST_F(CanvasText, TheCurrentFontIsNotReadAgain) {
  canvas->LoadFont("SYS_7X16");
  // The file is replaced under the loaded font. Asking again in small letters must count as the
  // same font and keep the glyphs read first.
  board->Write("ZQDRAW/SYS_7X16.BIT", std::string(kBitFontBytes, '\x55'));
  canvas->LoadFont("sys_7x16");
  EXPECT_EQ(std::memcmp(canvas->Font.glyphs.data(), Shipped("SYS_7X16.BIT").data(), kBitFontBytes), 0);
}

TEST_F(CanvasText, FontThatCannotBeReadLeavesTheCurrentOneWhole) {
  canvas->LoadFont("TINY_6X6");
  const BitFontGlyphs before = canvas->Font.glyphs;
  // The bad files are filled with 0x7F so that even a partial copy into the current glyphs would
  // show. ALMOST lacks a single byte.
  board->Write("ZQDRAW/SHORT.BIT", std::string(100, '\x7F'));
  board->Write("ZQDRAW/EMPTY.BIT", "");
  board->Write("ZQDRAW/ALMOST.BIT", std::string(kBitFontBytes - 1, '\x7F'));
  for (const char* name : {"MISSING", "SHORT", "EMPTY", "ALMOST"}) {
    SCOPED_TRACE(name);
    canvas->LoadFont(name);
    EXPECT_EQ(canvas->Font.name, "TINY_6X6");
    EXPECT_EQ(canvas->FontKind, 2);
    EXPECT_EQ(canvas->Font.advance, 6);
    EXPECT_EQ(canvas->Font.height, 6);
    EXPECT_EQ(canvas->Font.glyphs, before);  // not half overwritten
  }
  EXPECT_TRUE(Tones().empty());  // nothing is reported
}

TEST_F(CanvasText, UnknownNamesKeepTheMetricsBefore) {
  board->Write("ZQDRAW/MYFONT.BIT", FontFile({{'A', {1}}}));
  board->Write("ZQDRAW/LONGFONTNAME.BIT", std::string(kBitFontBytes + 500, '\x03'));  // a longer file gives its first record
  canvas->LoadFont("myfont");
  EXPECT_EQ(canvas->Font.name, "MYFONT");
  EXPECT_EQ(canvas->Font.advance, 0);  // a fresh Canvas has none
  EXPECT_EQ(canvas->Font.height, 0);
  // A known font is loaded in between, so that the next unknown name has metrics of 7 x 16 to
  // inherit.
  canvas->LoadFont("SYS_7X16");
  canvas->LoadFont("LongFontName");
  // The name that is kept is cut to eight characters.
  EXPECT_EQ(canvas->Font.name, "LONGFONT");
  EXPECT_EQ(canvas->FontKind, 1);
  EXPECT_EQ(canvas->Font.advance, 7);
  EXPECT_EQ(canvas->Font.glyphs[kBitFontBytes - 1], 3);
}

TEST_F(CanvasText, GlyphsFromTheFileStepByTheAdvanceAndBackspaceErases) {
  // Each glyph marks its top-left pixel on its own row; A also its 17th row.
  std::vector<uint8_t> a(17, 0);
  // Row 16 is the seventeenth. It is set to show that a font of height 16 draws one row more than
  // its height.
  a[0] = 1, a[16] = 1;
  board->Write("ZQDRAW/SYS_7X16.BIT", FontFile({{'A', a}, {'B', {0, 1}}, {'C', {0, 0, 1}}, {254, std::vector<uint8_t>(20, 0xFF)}}));
  canvas->LoadFont("SYS_7X16");
  canvas->SetViewport(100, 50, 400, 300);
  Pattern();
  const std::vector<uint8_t> before = Snapshot();
  // A is drawn at 0 and B at 7; the backspace returns to 7 and clears the cell in the back colour,
  // and C then lands at 7, screen x 107. The checks below leave out row 52, where C has its pixel.
  canvas->OutText("AB\bC", 0, 0, 12, 3);
  EXPECT_EQ(Px(100, 50), 12);   // A at x
  EXPECT_EQ(Px(100, 66), 12);   // rows 0 to 16: the height and one more
  EXPECT_EQ(Px(107, 52), 12);   // C at x + 7
  EXPECT_TRUE(AllOf(106, 50, 114, 51, 3));  // B at x + 7 erased: x + 6 to x + 14
  EXPECT_TRUE(AllOf(106, 53, 114, 65, 3));
  EXPECT_EQ(Px(105, 51), before[static_cast<size_t>(51 * 640 + 105)]);
  EXPECT_EQ(Px(115, 51), before[static_cast<size_t>(51 * 640 + 115)]);
  EXPECT_EQ(Px(110, 66), before[static_cast<size_t>(66 * 640 + 110)]);
}

TEST_F(CanvasText, ControlCodesAndCode255AdvanceWithoutDrawing) {
  board->Write("ZQDRAW/SYS_7X16.BIT", FontFile({{'A', {1}}}));
  canvas->LoadFont("SYS_7X16");
  // The literal is split because "\x1FA" would be read as one hex escape. The second A stands at
  // 10 + 4 * 7 = 38.
  canvas->OutText(std::string("A\x01\xFF\x1F" "A", 5), 10, 10, 9, 0);
  EXPECT_EQ(Px(10, 10), 9);
  EXPECT_EQ(Px(38, 10), 9);  // the second A after four advances
  EXPECT_EQ(Changed(std::vector<uint8_t>(640 * 480, 0)), 2);
}

TEST_F(CanvasText, AnEightBySixteenFontDrawsTheRomFontTransparent) {
  // With blank glyphs in the file, any pixel that appears must come from the ROM font.
  board->Write("ZQDRAW/SYS_8X16.BIT", std::string(kBitFontBytes, '\0'));  // its own glyphs are never used
  canvas->LoadFont("SYS_8X16");
  Pattern();
  const std::vector<uint8_t> before = Snapshot();
  canvas->SetViewport(200, 100, 400, 300);
  canvas->OutText("A B", 8, 4, 14, 3);
  // Each set pixel of the ROM glyph in the colour, every other pixel as it was.
  auto expectGlyph = [&](char ch, int x, int y) {
    const uint8_t* g = platform::kRomFont8x16 + static_cast<uint8_t>(ch) * 16;
    for (int r = 0; r < 16; ++r) {
      for (int c = 0; c < 8; ++c) {
        // ROM glyphs have their leftmost pixel in the top bit, the reverse of the font files, and
        // take 16 bytes per character counted from code 0.
        const bool set = (g[r] & (0x80 >> c)) != 0;
        ASSERT_EQ(Px(x + c, y + r), set ? 14 : before[static_cast<size_t>((y + r) * 640 + x + c)]) << ch << c << "," << r;
      }
    }
  };
  expectGlyph('A', 208, 104);
  expectGlyph(' ', 216, 104);  // the blank paints nothing
  expectGlyph('B', 224, 104);
}

TEST_F(CanvasText, RomFontModePaintsEveryCellOnTheBackColour) {
  canvas->LoadFont("TINY_6X6");  // the cell is the font's, the glyph the ROM font's
  canvas->UseRomFont = 1;
  Pattern();
  canvas->SetViewport(300, 200, 500, 400);
  canvas->OutText("I ", 0, 0, 15, 1);
  const uint8_t* glyph = platform::kRomFont8x16 + 'I' * 16;
  for (int r = 0; r < 16; ++r)
    for (int c = 0; c < 8; ++c) ASSERT_EQ(Px(300 + c, 200 + r), (glyph[r] & (0x80 >> c)) ? 15 : 1) << c << "," << r;
  EXPECT_TRUE(AllOf(306, 200, 311, 205, 1));  // the blank's cell: 6 x 6 from x + 6
  // Two pixels just outside the blank's cell, one to its right and one below it, must still show
  // the pattern.
  EXPECT_NE(Px(312, 200), 1);
  EXPECT_NE(Px(308, 206), 1);
}

TEST_F(CanvasText, RomFontModeWithoutAFontPaintsNoBlankAndBackspacesInTheViewport) {
  canvas->UseRomFont = 1;
  const std::vector<uint8_t> blank = Snapshot();
  canvas->OutText(" ", 100, 100, 15, 4);
  EXPECT_EQ(Changed(blank), 0);  // a cell of no size
  canvas->LoadFont("SYS_8X16");
  canvas->SetViewport(200, 100, 400, 300);
  canvas->OutText("A\b", 0, 0, 15, 4);
  // The erased cell lies in the viewport although the character before
  // reset it: one pixel left of the cell (cut by the viewport) to x.
  EXPECT_TRUE(AllOf(200, 100, 208, 115, 4));
  // Had the viewport not been applied again for the backspace, the erased cell would have landed
  // at the screen's corner.
  EXPECT_EQ(Px(0, 0), 0);
  EXPECT_EQ(Px(209, 100), 0);
}

TEST_F(CanvasText, PointerIsKeptOffTheTextsRectangle) {
  RecordingCanvas c;
  c.LoadFont("TINY_6X6");
  c.OutText("abc", 10, 20, 1, 0);
  c.OutText("", 5, 5, 1, 0);
  // Asserted, not expected, because the lines below index the list.
  ASSERT_EQ(c.near.size(), 2u);
  // Three characters of 6 make the right edge 10 + 18 = 28, and the height makes the bottom 20 + 6
  // = 26. An empty text still asks, with a rectangle of no width.
  EXPECT_EQ(c.near[0], (std::array<int16_t, 4>{10, 20, 28, 26}));
  EXPECT_EQ(c.near[1], (std::array<int16_t, 4>{5, 5, 5, 11}));
  EXPECT_EQ(CanvasModule().CanvasPointerHidden, 0);
}

TEST(BraceCodes, StripBraceCodesGivesWhatTheTextShows) {
  struct Case {
    std::string text, want;
  };
  // A code ends at the first "}", whatever stands between, so "{a{b}c}" leaves "c}". A brace that
  // is never closed disappears, but the text after it stays.
  const Case cases[] = {
      {"A{1}B{*}C", "ABC"}, {"{12}", ""}, {"", ""}, {"plain", "plain"}, {"AB{CD", "ABCD"},
      {"A}B{C}D", "A}BD"},  // a "}" before any "{" is text
      {"{a{b}c}", "c}"},    {"{{}}", "}"},
  };
  for (const Case& c : cases) EXPECT_EQ(StripBraceCodes(c.text), c.want) << c.text;
  // The result is held to 255 characters.
  EXPECT_EQ(StripBraceCodes(std::string(300, 'x') + "{1}").size(), 255u);
}

TEST(BraceCodes, ColourCodes) {
  struct Case {
    const char* code;
    bool changes;
    int16_t colour;
  };
  // A code takes effect only if it begins with a digit or "*". When it begins so but is not a
  // plain number or a lone star, as with "7a", "*x" or "00", the colour is 15; a lone star gives
  // the normal colour, here 7.
  const Case cases[] = {
      {"4", true, 4},    {"0", true, 0},   {"255", true, 255}, {"*", true, 7},    {"00", true, 15},
      {"7a", true, 15},  {"*x", true, 15}, {"4 ", true, 4},    {"x", false, 0},   {"-1", false, 0},
      {"", false, 0},    {" 4", false, 0},
      {"123456789012345", true, 15},  // cut to 12 digits, beyond 32 bits: not a number
      {"$1F", false, 0},
  };
  for (const Case& c : cases) {
    // 99 is a marker: a code that is refused must leave the caller's colour untouched.
    int16_t colour = 99;
    EXPECT_EQ(ColourCodeColour(c.code, 7, colour), c.changes) << c.code;
    EXPECT_EQ(colour, c.changes ? c.colour : 99) << c.code;
  }
}

TEST_F(CanvasText, ColourCodedTextDrawsSegmentsInTheirColours) {
  RecordingCanvas c;
  c.LoadFont("SYS_8X16");
  using T = RecordingCanvas::Text;
  struct Case {
    std::string text;
    std::vector<T> want;
  };
  // Each segment starts 8 pixels further for every character drawn, so CD after AB is at 100 + 16.
  // A refused code still splits the text but keeps the colour, and empty segments are not drawn. A
  // segment is cut to 120 characters and the next follows the cut text: 100 + 120 * 8 = 1060.
  const Case cases[] = {
      {"AB{12}CD", {T{"AB", 100, 10, 5, 3}, T{"CD", 116, 10, 12, 3}}},
      {"{*}X", {T{"X", 100, 10, 5, 3}}},
      {"{4}A{*}B", {T{"A", 100, 10, 4, 3}, T{"B", 108, 10, 5, 3}}},
      {"{0}Z{00}Y{7a}W", {T{"Z", 100, 10, 0, 3}, T{"Y", 108, 10, 15, 3}, T{"W", 116, 10, 15, 3}}},
      {"{x}A{-1}B", {T{"A", 100, 10, 5, 3}, T{"B", 108, 10, 5, 3}}},
      {"AB{CD", {T{"AB", 100, 10, 5, 3}, T{"CD", 116, 10, 5, 3}}},
      {"A{", {T{"A", 100, 10, 5, 3}}},
      {"", {}},
      {std::string(130, 'x') + "{2}y", {T{std::string(120, 'x'), 100, 10, 5, 3}, T{"y", 1060, 10, 2, 3}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    // The canvas is shared by all cases, so the calls of the one before must go first.
    c.texts.clear();
    OutColourCodedText(c, k.text, 100, 10, 5, 3);
    EXPECT_EQ(c.texts, k.want);
  }
}

TEST_F(CanvasText, ColourCodedTextOnTheScreen) {
  board->Write("ZQDRAW/TINY_6X6.BIT", FontFile({{'A', {1}}}));
  canvas->LoadFont("TINY_6X6");
  OutColourCodedText(*canvas, "A{12}A{*}A{bad}A{0}A", 20, 30, 9, 0);
  EXPECT_EQ(Px(20, 30), 9);
  EXPECT_EQ(Px(26, 30), 12);
  EXPECT_EQ(Px(32, 30), 9);
  EXPECT_EQ(Px(38, 30), 9);
  // Black text on a black screen proves nothing, so a pixel of another colour is put there for {0}
  // to cover.
  platform::GxPutPixel(50, 30, 7);
  OutColourCodedText(*canvas, "{0}A", 50, 30, 9, 0);
  EXPECT_EQ(Px(50, 30), 0);  // {0} is black
}

}  // namespace
}  // namespace gfxui
