// The imaging kit's operations called directly.
#include <gtest/gtest.h>

#include "platform/imaging/imaging.h"
#include "tests/convert/gif_maker.h"
#include "tests/convert/jpeg_probe.h"
#include "tests/convert/run_program.h"

namespace convert_test {
namespace {

using platform::LeadImageDescriptor;

// Gives each test a kit that has just been reset and then allowed to write JPEG. That permission
// is state shared by the whole program, so TearDown resets it again and no later test inherits it.
class ImagingKit : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ResetImagingKit();
    platform::EnableJpegWrite();
  }
  void TearDown() override { platform::ResetImagingKit(); }

  // A second call with the same name replaces the earlier file; pass another name to keep both.
  std::string Gif(const GifPicture& picture, const std::string& name = "in.gif") {
    WriteFile(dir / name, MakeGif(picture));
    return dir / name;
  }

  ScratchDir dir;
};

// The three cases together cover both GIF versions, both row orders, a table on the screen or on
// the image, and colour against grey. The odd widths matter: if rows were padded to four bytes, 21
// would become 24 and the bytesPerRow check would fail.
TEST_F(ImagingKit, LoadImageFillsTheDescriptor) {
  struct Case {
    const char* name;
    GifPicture gif;
    bool grey;
  };
  std::vector<Case> cases;
  cases.push_back({"colour", ColourGif(21, 13), false});
  GifPicture inter = ColourGif(19, 30);
  inter.interlaced = true;
  inter.gif89 = false;
  cases.push_back({"interlaced 87a", inter, false});
  GifPicture local = GreyGif(9, 17);
  local.localColourTable = true;
  local.extensions = true;
  cases.push_back({"grey, local table", local, true});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LeadImageDescriptor image;
    ASSERT_EQ(platform::LoadImage(Gif(c.gif), image, 4, 1, 0, 0), platform::kImagingSuccess);
    EXPECT_EQ(image.width, c.gif.width);
    EXPECT_EQ(image.height, c.gif.height);
    EXPECT_EQ(image.bitsPerPixel, 8);
    EXPECT_EQ(image.bytesPerRow, c.gif.width);
    EXPECT_EQ(image.paletteColours, 256);
    EXPECT_EQ((image.flags & platform::kImageGreyPalette) != 0, c.grey);
    EXPECT_EQ(image.totalBytes, int64_t{c.gif.width} * c.gif.height);
    // In the colour palette red and blue differ at index 0 (0 and 64), so a loader that swapped
    // them would fail here.
    for (int i = 0; i < 256; ++i) {
      EXPECT_EQ(image.palette[i][0], c.gif.palette[i][0]);
      EXPECT_EQ(image.palette[i][2], c.gif.palette[i][2]);
    }
    // GifPicture keeps its rows top to bottom even when interlaced, because MakeGif reorders them
    // only while writing. Equality therefore shows that the loader puts interlaced rows back in
    // place.
    EXPECT_EQ(image.pixels, c.gif.pixels);
    platform::ReleaseImage(image);
    EXPECT_TRUE(image.pixels.empty());
    EXPECT_EQ(image.width, 0);
  }
}

// A colour table of fewer than 256 entries loads, and cannot be saved.
TEST_F(ImagingKit, SmallColourTable) {
  GifPicture gif = ColourGif(12, 8);
  gif.palette.resize(16);
  // The smooth indexes run up to 255, so they are folded into the 16 entries left: 37 becomes 5.
  for (auto& p : gif.pixels) p %= 16;
  const std::string in = Gif(gif);
  LeadImageDescriptor image;
  ASSERT_EQ(platform::LoadImage(in, image, 4, 1, 0, 0), platform::kImagingSuccess);
  // Sixteen colours need 4 bits, yet the pixels are still held one index to a byte, as the
  // comparison with gif.pixels shows.
  EXPECT_EQ(image.bitsPerPixel, 4);
  EXPECT_EQ(image.paletteColours, 16);
  // Entry 16 is the first one past the table, and is expected to stay zero.
  EXPECT_EQ(image.palette[16][0], 0);
  EXPECT_EQ(image.pixels, gif.pixels);
  EXPECT_EQ(platform::SaveJpeg(image, dir / "out.jpg", 3, 70, 0), platform::kImagingTooFewBits);
  EXPECT_EQ(platform::ConvertFileToJpeg(in, dir / "out.jpg", 3, 70, 0), platform::kImagingTooFewBits);
  EXPECT_FALSE(FileExists(dir / "out.jpg"));
}

// The expected values follow from source = target x old size / new size, truncated. Going from 4
// to 6 columns picks 0 0 1 2 2 3, and from 2 to 3 rows picks 0 0 1.
TEST_F(ImagingKit, ResizeIsNearestNeighbour) {
  LeadImageDescriptor image;
  image.width = 4;
  image.height = 2;
  image.bitsPerPixel = 8;
  image.bytesPerRow = 4;
  image.pixels = {1, 2, 3, 4,  //
                  5, 6, 7, 8};
  // One marked palette entry is enough to show that resizing leaves the palette alone.
  image.palette[3][1] = 33;
  ASSERT_EQ(platform::ResizeImage(image, 6, 3), platform::kImagingSuccess);
  EXPECT_EQ(image.width, 6);
  EXPECT_EQ(image.height, 3);
  EXPECT_EQ(image.bytesPerRow, 6);
  EXPECT_EQ(image.totalBytes, 18);
  EXPECT_EQ(image.pixels, (std::vector<uint8_t>{1, 1, 2, 3, 3, 4,  //
                                                1, 1, 2, 3, 3, 4,  //
                                                5, 5, 6, 7, 7, 8}));
  EXPECT_EQ(image.palette[3][1], 33);
  // This starts from the 6 x 3 result, not the first picture: columns 0 and 3 of its top row hold
  // 1 and 3.
  ASSERT_EQ(platform::ResizeImage(image, 2, 1), platform::kImagingSuccess);
  EXPECT_EQ(image.pixels, (std::vector<uint8_t>{1, 3}));
  LeadImageDescriptor empty;
  EXPECT_EQ(platform::ResizeImage(empty, 320, 240), platform::kImagingNoPicture);
  EXPECT_EQ(platform::SaveJpeg(empty, dir / "out.jpg", 3, 70, 0), platform::kImagingNoPicture);
}

TEST_F(ImagingKit, JpegWriteMustBeEnabled) {
  const std::string in = Gif(ColourGif(8, 8));
  LeadImageDescriptor image;
  ASSERT_EQ(platform::LoadImage(in, image, 4, 1, 0, 0), platform::kImagingSuccess);
  // Resetting withdraws the permission to write but leaves the loaded descriptor usable, as the
  // last save shows. The refusal is reported as kImagingNotGif, so that code does not always mean
  // that the input was bad.
  platform::ResetImagingKit();
  EXPECT_EQ(platform::SaveJpeg(image, dir / "out.jpg", 3, 70, 0), platform::kImagingNotGif);
  EXPECT_EQ(platform::ConvertFileToJpeg(in, dir / "out.jpg", 3, 70, 0), platform::kImagingNotGif);
  EXPECT_FALSE(FileExists(dir / "out.jpg"));
  platform::EnableJpegWrite();
  EXPECT_EQ(platform::SaveJpeg(image, dir / "out.jpg", 3, 70, 0), platform::kImagingSuccess);
}

// A failed load leaves nothing of an earlier picture in the descriptor.
TEST_F(ImagingKit, FailedLoadLeavesAnEmptyDescriptor) {
  // The same descriptor is used for both loads on purpose; a fresh one would be empty whatever the
  // failed load did.
  LeadImageDescriptor image;
  ASSERT_EQ(platform::LoadImage(Gif(ColourGif(8, 8)), image, 4, 1, 0, 0), platform::kImagingSuccess);
  WriteFile(dir / "bad.gif", "GIF89a");
  EXPECT_EQ(platform::LoadImage(dir / "bad.gif", image, 4, 1, 0, 0), platform::kImagingNotGif);
  EXPECT_TRUE(image.pixels.empty());
  EXPECT_EQ(image.width, 0);
}

// Header fields that no GIF of that size could back are refused before any
// memory is taken for the picture.
TEST_F(ImagingKit, ClaimedSizeBeyondTheData) {
  std::string gif = MakeGif(GreyGif(4, 4));
  // The image descriptor follows the 13-byte screen and the 768-byte table.
  std::size_t desc = 13 + 768;
  // GreyGif writes no extensions, so the descriptor comes straight after the table. If that layout
  // changed, the lines below would overwrite other bytes, hence the assert.
  ASSERT_EQ(gif[desc], ',');
  // Bytes 5 to 8 after the comma are the width and height, low byte first. The claim comes to
  // about 4.29 thousand million pixels, while the data still holds 16.
  for (int i : {5, 6, 7, 8}) gif[desc + i] = static_cast<char>(0xFF);   // 65535 x 65535
  WriteFile(dir / "huge.gif", gif);
  LeadImageDescriptor image;
  EXPECT_EQ(platform::LoadImage(dir / "huge.gif", image, 4, 1, 0, 0), platform::kImagingNotGif);
  EXPECT_EQ(platform::ConvertFileToJpeg(dir / "huge.gif", dir / "out.jpg", 3, 70, 0), platform::kImagingNotGif);
}

TEST_F(ImagingKit, InputFailures) {
  struct Case {
    const char* name;
    std::string bytes;   // empty name: the file is not made
    int result;
  };
  std::string good = MakeGif(ColourGif(30, 30));
  std::string noTrailer = good.substr(0, good.size() - 1);
  // Keeps the 13-byte screen and the 768-byte table, then ends the file at once, so it is well
  // formed but holds no image.
  std::string noPicture = good.substr(0, 13 + 768) + ";";
  // In the second column an empty string means that no file is written, and "-" stands for a file
  // of zero bytes.
  const Case cases[] = {
      {"missing", "", platform::kImagingOpenFailed},
      {"empty", "-", platform::kImagingFileEmpty},
      {"six bytes", "GIF89a", platform::kImagingNotGif},
      {"another version", "GIF88a" + good.substr(6), platform::kImagingNotGif},
      {"PNG", "\x89PNG\r\n\x1a\n", platform::kImagingNotGif},
      {"truncated in the pixels", good.substr(0, good.size() - 40), platform::kImagingNotGif},
      {"trailer only, no picture", noPicture, platform::kImagingNotGif},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string in = dir / "case.gif";
    // Every case shares one path, so the previous file has to go first, or a case that writes none
    // would read the one before. There may be nothing to remove, so the result is ignored.
    std::remove(in.c_str());
    if (!c.bytes.empty()) WriteFile(in, c.bytes == "-" ? "" : c.bytes);
    LeadImageDescriptor image;
    EXPECT_EQ(platform::LoadImage(in, image, 4, 1, 0, 0), c.result);
    // Both entry points must give the same code for the same input, and the conversion must leave
    // no output behind.
    EXPECT_EQ(platform::ConvertFileToJpeg(in, dir / "out.jpg", 3, 70, 0), c.result);
    EXPECT_FALSE(FileExists(dir / "out.jpg"));
  }
  // The pixels are complete without the trailer byte: still a picture.
  WriteFile(dir / "case.gif", noTrailer);
  EXPECT_EQ(platform::ConvertFileToJpeg(dir / "case.gif", dir / "out.jpg", 3, 70, 0), platform::kImagingSuccess);
}

// GIF allows 65535 pixels a row, baseline JPEG in libjpeg 65500: a larger
// GIF is refused as one the kit cannot read into a JPEG picture, named with
// its size, before it is decoded, and no file is left.  A descriptor that
// large cannot be saved either (the JPEG cannot be made).
TEST_F(ImagingKit, PictureTooWideForJpeg) {
  // Each pair breaks the limit on one side only, and 65501 is the smallest size that does.
  for (const auto& [width, height] : {std::pair{65535, 2}, std::pair{2, 65501}}) {
    const std::string in = Gif(ColourGif(width, height));
    EXPECT_EQ(platform::ConvertFileToJpeg(in, dir / "out.jpg", 3, 70, 0), platform::kImagingNotGif);
    EXPECT_EQ(platform::LastImagingFailure().file, in);
    EXPECT_NE(platform::LastImagingFailure().reason.find(std::to_string(width) + " x " + std::to_string(height)),
              std::string::npos);
    EXPECT_NE(platform::LastImagingFailure().reason.find("65500"), std::string::npos);
    // Listing the whole directory also catches a partly written or temporary file under another
    // name, which a check for out.jpg alone would miss.
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"in.gif"});
    LeadImageDescriptor image;
    // Loading has no such limit, so the same picture gets this far and is refused only on saving,
    // with a different code from the direct conversion.
    ASSERT_EQ(platform::LoadImage(in, image, 4, 1, 0, 0), platform::kImagingSuccess);
    EXPECT_EQ(platform::SaveJpeg(image, dir / "out.jpg", 3, 70, 0), platform::kImagingCreateFailed);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"in.gif"});
  }
  // Exactly 65500 is still accepted.
  const std::string ok = Gif(ColourGif(65500, 2), "ok.gif");
  EXPECT_EQ(platform::ConvertFileToJpeg(ok, dir / "out.jpg", 3, 70, 0), platform::kImagingSuccess);
}

// The same picture through MAKEJFIF's road and GREYJFIF's road (load, save
// without a resize) gives the same file.
TEST_F(ImagingKit, BothRoadsWriteTheSameFile) {
  for (bool interlaced : {false, true}) {
    // Neither side is a multiple of 16, so the blocks at the right and bottom edges are only
    // partly filled, and both roads have to fill them alike.
    GifPicture gif = ColourGif(77, 51);
    gif.interlaced = interlaced;
    const std::string in = Gif(gif);
    // The steps are asserted because ReadFile returns an empty string for a missing file, and two
    // missing files would compare equal. Quality and the other arguments must match on both roads
    // for the bytes to agree.
    ASSERT_EQ(platform::ConvertFileToJpeg(in, dir / "a.jpg", 3, 70, 0), platform::kImagingSuccess);
    LeadImageDescriptor image;
    ASSERT_EQ(platform::LoadImage(in, image, 4, 1, 0, 0), platform::kImagingSuccess);
    ASSERT_EQ(platform::SaveJpeg(image, dir / "b.jpg", 3, 70, 0), platform::kImagingSuccess);
    EXPECT_EQ(ReadFile(dir / "a.jpg"), ReadFile(dir / "b.jpg"));
  }
}

}  // namespace
}  // namespace convert_test
