// The imaging kit the converters were built on: a GIF reader and a baseline
// JPEG/JFIF writer behind the kit's own operations and result codes (1 for
// success, a negative code for a failure).  GIF decoding is giflib's, JPEG
// encoding libjpeg-turbo's; neither library ever ends the program or writes
// a message, and a JPEG that could not be finished leaves no file behind.
//
// File names are of any length.  A name that starts with a drive ("C:") or
// holds a "\" is a DOS path, found through the drive mapping (ZQPHOTO
// passes "\KIVOZQ\JPEG\ZQPHOTO.GIF"); any other name was typed on a Linux
// command line and is a host path from the current folder as the shell's
// user means it, ".." and all.
//
// Every failure says why (LastImagingFailure), and the long loops give up
// when the program is told to end (ImagingStopRequested).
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
// Not the kit's: the program was told to end (a signal) and nothing was
// written.
constexpr int kImagingStopped = -100;

// The widest and tallest picture a baseline JPEG file can hold here
// (libjpeg's limit, within the format's 65535).  A larger GIF is refused as
// one the kit cannot read into a JPEG picture (-9), before it is decoded.
constexpr int kJpegMaxSide = 65500;

// Why the last operation that failed did so: the file as its caller named
// it, and the reason worded to follow the name ("is not a GIF file"), for
// the one line a converter prints.  Each operation clears it.
struct ImagingFailure {
  std::string file;
  std::string reason;
};
const ImagingFailure& LastImagingFailure() noexcept;

// The kit's long loops (reading, decoding, resizing, encoding) ask this
// between steps; on an order to end (SIGTERM, SIGINT, SIGHUP, SIGQUIT
// pending, platform/runtime.h) they give up with kImagingStopped and leave
// no file behind, and the program then ends as the signal asks.
enum class ImagingWork { Reading, Decoding, Resizing, Encoding, Finishing };
bool ImagingStopRequested(ImagingWork work) noexcept;
// Test seam: called first at every such point with the work under way, so
// a test can raise a signal exactly where it wants one.
using ImagingCheckpoint = void (*)(ImagingWork work);
void SetImagingCheckpoint(ImagingCheckpoint hook) noexcept;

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
// within 2..255.  The alpha flag is accepted and has no effect.  A picture
// wider or taller than kJpegMaxSide is -9, and one that would need more
// memory than the machine gives (platform/heap.h) is -1, both before
// anything is decoded.
int ConvertFileToJpeg(const std::string& input, const std::string& output, int subformat,
                      int qFactor, int alpha);

// Loads the first picture of a GIF file into `image` (which is released
// first).  loadMode is accepted as callers pass it (4) and has no effect.
// A picture that would need more memory than the machine gives is -1
// before anything is decoded.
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

// Back to the state at program start: writing not enabled, no failure, no
// checkpoint (tests).
void ResetImagingKit() noexcept;

}  // namespace platform
