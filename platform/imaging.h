// The imaging kit the converters were built on: a GIF reader and a baseline
// JPEG/JFIF writer behind the kit's own operations and result codes (1 for
// success, a negative code for a failure).  GIF decoding is giflib's, JPEG
// encoding libjpeg-turbo's; neither library ever ends the program or writes
// a message, and a JPEG that could not be finished leaves no file behind.
//
// File names are DOS paths (or host paths as they stand, typed on a Linux
// command line), of any length.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Result codes.
constexpr int kImagingSuccess = 1;
constexpr int kImagingNoMemory = -1;
constexpr int kImagingNoPicture = -2;      // the descriptor holds no picture
constexpr int kImagingFileEmpty = -7;
constexpr int kImagingNotGif = -9;         // also: a JPEG save before EnableJpegWrite
constexpr int kImagingOpenFailed = -10;
constexpr int kImagingCreateFailed = -14;  // also: the JPEG could not be written
constexpr int kImagingTooFewBits = -16;    // the colour table has fewer than 256 entries

// Descriptor flags.
constexpr uint32_t kImageGreyPalette = 0x0001;  // every palette entry is grey

// The kit's record of a loaded picture.  The kit fills it and owns the
// pixels; a caller changes the palette entries and nothing else.
struct LeadImageDescriptor {
  int width = 0;
  int height = 0;
  int bitsPerPixel = 0;    // of the GIF's colour table: 8 for 256 entries
  int bytesPerRow = 0;     // the pixels are one palette index a byte at any depth
  int memoryKind = 0;      // as asked for; the pixels always live on the heap
  uint32_t flags = 0;
  int paletteColours = 0;
  uint8_t palette[256][3] = {};   // R, G, B; entries past paletteColours are 0
  int orientation = 0;     // 0: the first row is the top row
  int colourOrder = 0;     // 0: palette entries are R, G, B
  int64_t totalBytes = 0;
  std::vector<uint8_t> pixels;   // height rows of bytesPerRow indexes
};

// JFIF subformat of the JPEG writers: baseline, 8-bit, YCbCr with 2 x 2
// luminance sampling, or one component for an all-grey palette.
constexpr int kJpegSubformatJfif = 3;

// Lets the JPEG writers write; until it is called they fail with -9.
void EnableJpegWrite() noexcept;

// Reads the GIF `input` and writes it as a JPEG file `output`.  The
// quantisation tables are those of ITU T.81 Annex K times qFactor / 50, held
// within 2..255.  The alpha flag is accepted and has no effect.
int ConvertFileToJpeg(const std::string& input, const std::string& output, int subformat,
                      int qFactor, int alpha);

// Loads the first picture of a GIF file into `image` (which is released
// first).  loadMode is accepted as callers pass it (4) and has no effect.
int LoadImage(const std::string& input, LeadImageDescriptor& image, int loadMode,
              int memoryKind, int reserved1, int reserved2);

// Replaces the pixels by a nearest-neighbour resize; the palette stays.
int ResizeImage(LeadImageDescriptor& image, int width, int height);

// Writes the picture as a JPEG file, one component when its palette is all
// grey as it stands now, else YCbCr.
int SaveJpeg(const LeadImageDescriptor& image, const std::string& output, int subformat,
             int qFactor, int alpha);

void ReleaseImage(LeadImageDescriptor& image) noexcept;

// The quantisation table the writers install for a Q factor, natural
// (row-major) order: 0 luminance, 1 chrominance.
void JpegQuantTable(int table, int qFactor, uint16_t out[64]) noexcept;

// Back to the state at program start (tests).
void ResetImagingKit() noexcept;

}  // namespace platform
