/*
 * Turns GIF files into JPEG files, either in one call (ConvertFileToJpeg) or in steps through a
 * picture held in memory: LoadImage, then optionally ResizeImage, then SaveJpeg. Both routes
 * resolve names the same way, refuse a GIF too large for memory before decoding it, and end in
 * WriteJpegFile, which pulls palette indexes one row at a time from a row source. One process-wide
 * state holds the write switch, the last failure and the checkpoint hook. The file and picture
 * operations clear the failure on entry and record a new one through Fail. EnableJpegWrite has to
 * come before either writer.
 */
#include "platform/imaging/imaging.h"

#include <cctype>
#include <new>
#include <string_view>
#include <utility>

#include "platform/dos/path.h"
#include "platform/imaging/gif.h"
#include "platform/imaging/jpeg.h"
#include "platform/imaging/wording.h"
#include "platform/runtime/heap.h"
#include "platform/runtime/runtime.h"

namespace platform {
namespace {

struct KitState {
  bool jpegWriteEnabled = false;
  ImagingFailure failure;
  ImagingCheckpoint checkpoint = nullptr;
};

// The state is built on first use, so it is ready whenever the first caller arrives.
KitState& Kit() {
  static KitState state;
  return state;
}

// Each operation starts with no failure noted.
void Begin() { Kit().failure = ImagingFailure{}; }

// Hands the result code back so that a caller can record the reason and return in one statement.
// The file is the name as the caller gave it, not the resolved host path.
int Fail(int result, const std::string& file, std::string reason) {
  Kit().failure = ImagingFailure{file, std::move(reason)};
  return result;
}

using imaging_internal::Size;

// Rows of a resize look for an order to end every so many rows.
constexpr int kResizeRowsPerCheck = 256;

// ITU T.81 Annex K, tables K.1 and K.2, in natural order.
constexpr uint16_t kAnnexKLuminance[64] = {
    16, 11, 10, 16, 24,  40,  51,  61,   //
    12, 12, 14, 19, 26,  58,  60,  55,   //
    14, 13, 16, 24, 40,  57,  69,  56,   //
    14, 17, 22, 29, 51,  87,  80,  62,   //
    18, 22, 37, 56, 68,  109, 103, 77,   //
    24, 35, 55, 64, 81,  104, 113, 92,   //
    49, 64, 78, 87, 103, 121, 120, 101,  //
    72, 92, 95, 98, 112, 100, 103, 99,
};
constexpr uint16_t kAnnexKChrominance[64] = {
    17, 18, 24, 47, 99, 99, 99, 99,  //
    18, 21, 26, 66, 99, 99, 99, 99,  //
    24, 26, 56, 99, 99, 99, 99, 99,  //
    47, 66, 99, 99, 99, 99, 99, 99,  //
    99, 99, 99, 99, 99, 99, 99, 99,  //
    99, 99, 99, 99, 99, 99, 99, 99,  //
    99, 99, 99, 99, 99, 99, 99, 99,  //
    99, 99, 99, 99, 99, 99, 99, 99,
};

// ZQPHOTO's names are DOS paths ("\KIVOZQ\JPEG\PIC.JPG"): a drive or a
// backslash says so.  Any other name was typed in a Linux shell and means
// what its user means, from the shell's current folder, however far ".."
// leads; the drive mapping would read it from the drive's root.
bool IsDosName(std::string_view name) noexcept {
  // isalpha is undefined for negative values, so a name byte above 127 has to be made unsigned
  // first.
  const bool drive = name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]));
  return drive || name.find('\\') != std::string_view::npos;
}

// The caller picks the result code for a failed lookup, so one routine serves both reading and
// creating. host is set only on success.
int HostPathOf(const std::string& name, Lookup lookup, int failure, std::string& host) {
  if (!IsDosName(name)) {
    host = name;
    return kImagingSuccess;
  }
  HostPath hp = ResolvePath(name, lookup);
  if (hp.error != 0)
    return Fail(failure, name, std::string(lookup == Lookup::Existing ? "cannot be opened: " : "cannot be created: ") +
                                   DosErrorText(hp.error));
  host = std::move(hp.path);
  return kImagingSuccess;
}

int InputHostPath(const std::string& name, std::string& host) {
  return HostPathOf(name, Lookup::Existing, kImagingOpenFailed, host);
}

int OutputHostPath(const std::string& name, std::string& host) {
  return HostPathOf(name, Lookup::ForCreate, kImagingCreateFailed, host);
}

// A picture is refused before it is decoded when the machine cannot give
// the memory it needs: on Linux a too large allocation often succeeds and
// fails only as its pages are touched, with the machine deep in swap.
int CheckMemory(const std::string& input, const GifReader& reader, uint64_t bytes) {
  const uint64_t available = MemoryAvailable();
  if (bytes <= available) return kImagingSuccess;
  constexpr uint64_t kMb = 1 << 20;
  // The need is rounded up and the supply down, so the message always shows a need larger than the
  // supply: with 2.5 MB needed and 2.2 MB free it says 3 and 2.
  return Fail(kImagingNoMemory, input,
              "holds a " + Size(reader.Width(), reader.Height()) + " picture, which needs " +
                  std::to_string((bytes + kMb - 1) / kMb) + " MB; " + std::to_string(available / kMb) +
                  " MB are available");
}

// What decoding the picture takes: its pixels, the decoder's slack and,
// interlaced, the table of its rows.
uint64_t DecodeBytes(const GifReader& reader) {
  // Widened before multiplying, since two 16-bit GIF sides can overflow an int. An interlaced 640
  // x 480 picture takes 307200 + 16 + 4 * 480 = 309136 bytes.
  const uint64_t h = static_cast<uint64_t>(reader.Height());
  return static_cast<uint64_t>(reader.Width()) * h + GifLzwDecoder::kSlack + (reader.Interlaced() ? 4 * h : 0);
}

// A failed name lookup has already recorded its reason, so its code is passed on as it is; a
// failure in the reader still needs its wording copied into the kit's record.
int OpenGif(const std::string& input, GifReader& reader) {
  std::string inputHost;
  int r = InputHostPath(input, inputHost);
  if (r != kImagingSuccess) return r;
  r = reader.Open(inputHost);
  return r == kImagingSuccess ? r : Fail(r, input, reader.Problem());
}

// Zero bits needs its own wording, because 1 << 0 would report a table of one entry. Four bits
// reports 16.
int TooFewBits(const std::string& input, int bits) {
  return Fail(kImagingTooFewBits, input,
              bits == 0 ? std::string("has no colour table; the converters need one of 256 entries")
                        : "has a colour table of " + std::to_string(1 << bits) + " entries; the converters need 256");
}

// Feeds the encoder straight from the reader's decoded picture, without a copy. It only borrows
// the reader, which must have decoded successfully and must outlive it; one object serves one
// pass.
class DecodedRows : public IndexRowSource {
 public:
  explicit DecodedRows(const GifReader& reader) : reader_(reader) {}
  int NextRow(const uint8_t** row) override {
    if (next_ >= reader_.Height()) return kImagingNoPicture;
    *row = reader_.Row(next_++);
    return kImagingSuccess;
  }

 private:
  const GifReader& reader_;
  int next_ = 0;
};

// The same for a picture in memory. Rows are stepped by bytesPerRow, not width, so padded rows
// work. Callers check HoldsPicture first, which keeps the row pointers inside the pixel buffer.
class MemoryRows : public IndexRowSource {
 public:
  explicit MemoryRows(const LeadImageDescriptor& image) : image_(image) {}
  int NextRow(const uint8_t** row) override {
    if (next_ >= image_.height) return kImagingNoPicture;
    *row = image_.pixels.data() + static_cast<std::size_t>(next_++) * static_cast<std::size_t>(image_.bytesPerRow);
    return kImagingSuccess;
  }

 private:
  const LeadImageDescriptor& image_;
  int next_ = 0;
};

bool HoldsPicture(const LeadImageDescriptor& image) noexcept {
  // The signs are tested first, so the casts to size_t below never see a negative number.
  return image.width > 0 && image.height > 0 && image.bytesPerRow >= image.width &&
         image.pixels.size() >= static_cast<std::size_t>(image.bytesPerRow) * static_cast<std::size_t>(image.height);
}

// Judges the palette as it stands now instead of trusting the flag set at load, since a caller may
// have changed entries in between. An empty palette does not count as grey.
bool PaletteIsGrey(const LeadImageDescriptor& image) noexcept {
  int n = image.paletteColours < 256 ? image.paletteColours : 256;
  for (int i = 0; i < n; ++i) {
    if (image.palette[i][0] != image.palette[i][1] || image.palette[i][1] != image.palette[i][2]) return false;
  }
  return n > 0;
}

}  // namespace

void EnableJpegWrite() noexcept { Kit().jpegWriteEnabled = true; }

void ResetImagingKit() noexcept { Kit() = KitState{}; }

// The reference is to the kit's live record, which the next operation clears; copy it to keep it
// longer.
const ImagingFailure& LastImagingFailure() noexcept { return Kit().failure; }

void SetImagingCheckpoint(ImagingCheckpoint hook) noexcept { Kit().checkpoint = hook; }

bool ImagingStopRequested(ImagingWork work) noexcept {
  // The hook runs before the signal test, so a signal it raises is noticed in this same call.
  if (ImagingCheckpoint hook = Kit().checkpoint) hook(work);
  return SignalPending();
}

void JpegQuantTable(int table, int qFactor, uint16_t out[64]) noexcept {
  const uint16_t* base = table == 0 ? kAnnexKLuminance : kAnnexKChrominance;
  for (int i = 0; i < 64; ++i) {
    // A factor of 50 gives the Annex K values unchanged; 25 halves them, so 16 becomes 8. At 5, 10
    // * 5 / 50 = 1 is raised to 2, and at 200, 99 * 200 / 50 = 396 is cut to 255, the most an
    // 8-bit table entry holds. The 64-bit product cannot overflow.
    int64_t v = static_cast<int64_t>(base[i]) * qFactor / 50;
    out[i] = static_cast<uint16_t>(v < 2 ? 2 : v > 255 ? 255 : v);
  }
}

int ConvertFileToJpeg(const std::string& input, const std::string& output, int /*subformat*/,
                      int qFactor, int /*alpha*/) {
  Begin();
  if (!Kit().jpegWriteEnabled) return Fail(kImagingNotGif, output, "cannot be written: JPEG writing is not enabled");
  std::string outputHost;
  GifReader reader;
  int r = OpenGif(input, reader);
  if (r != kImagingSuccess) return r;
  if (reader.Bits() < 8) return TooFewBits(input, reader.Bits());
  if (reader.Width() > kJpegMaxSide || reader.Height() > kJpegMaxSide)
    return Fail(kImagingNotGif, input,
                "holds a " + Size(reader.Width(), reader.Height()) + " picture; a JPEG picture can be at most " +
                    Size(kJpegMaxSide, kJpegMaxSide));
  // The encoder's own rows and buffers, besides the decoded picture.
  const uint64_t encoderBytes = static_cast<uint64_t>(reader.Width()) * 64 + (1 << 20);
  r = CheckMemory(input, reader, DecodeBytes(reader) + encoderBytes);
  if (r != kImagingSuccess) return r;
  // The whole picture is decoded before the output is touched.
  r = reader.Decode();
  if (r != kImagingSuccess) return Fail(r, input, reader.Problem());
  JpegPicture picture;
  picture.width = reader.Width();
  picture.height = reader.Height();
  // Points into the reader, which therefore has to live until WriteJpegFile returns.
  picture.palette = reader.Palette();
  picture.grey = reader.GreyPalette();
  picture.qFactor = qFactor;
  r = OutputHostPath(output, outputHost);
  if (r != kImagingSuccess) return r;
  DecodedRows rows(reader);
  std::string problem;
  r = WriteJpegFile(outputHost, picture, rows, problem);
  return r == kImagingSuccess ? r : Fail(r, output, problem);
}

int LoadImage(const std::string& input, LeadImageDescriptor& image, int /*loadMode*/,
              int memoryKind, int /*reserved1*/, int /*reserved2*/) {
  Begin();
  // Released before memory is measured, so the old pixels do not count against the new picture. It
  // also means that a failed load leaves an empty descriptor, not the previous picture.
  ReleaseImage(image);
  GifReader reader;
  int r = OpenGif(input, reader);
  if (r != kImagingSuccess) return r;
  // An interlaced picture is copied into its row order once decoded.
  const uint64_t pixelBytes = static_cast<uint64_t>(reader.Width()) * static_cast<uint64_t>(reader.Height());
  // TakePixels needs a second full buffer for an interlaced file: at 640 x 480 that is 309136 +
  // 307200 = 616336 bytes.
  r = CheckMemory(input, reader, DecodeBytes(reader) + (reader.Interlaced() ? pixelBytes : 0));
  if (r != kImagingSuccess) return r;
  r = reader.Decode();
  if (r != kImagingSuccess) return Fail(r, input, reader.Problem());
  std::vector<uint8_t> pixels;
  r = reader.TakePixels(pixels);
  if (r != kImagingSuccess) return Fail(r, input, reader.Problem());

  image.width = reader.Width();
  image.height = reader.Height();
  // Shallower colour tables are accepted here; SaveJpeg is where fewer than 8 bits is refused.
  image.bitsPerPixel = reader.Bits();
  image.bytesPerRow = reader.Width();
  image.memoryKind = memoryKind;
  image.flags = reader.GreyPalette() ? kImageGreyPalette : 0;
  image.paletteColours = reader.Colours();
  for (int i = 0; i < 256; ++i)
    for (int c = 0; c < 3; ++c) image.palette[i][c] = reader.Palette()[i][c];
  image.orientation = 0;
  image.colourOrder = 0;
  image.totalBytes = static_cast<int64_t>(pixels.size());
  image.pixels = std::move(pixels);
  return kImagingSuccess;
}

// Builds the new picture beside the old one and swaps it in at the very end, so running out of
// memory or being stopped leaves the image as it was.
int ResizeImage(LeadImageDescriptor& image, int width, int height) {
  Begin();
  if (!HoldsPicture(image) || width <= 0 || height <= 0)
    return Fail(kImagingNoPicture, {}, "there is no picture to resize to " + Size(width, height));
  std::vector<uint8_t> resized;
  std::vector<std::size_t> fromX;
  try {
    resized.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    fromX.resize(static_cast<std::size_t>(width));
  } catch (const std::bad_alloc&) {
    return Fail(kImagingNoMemory, {}, "not enough memory to resize the picture to " + Size(width, height));
  }
  // The source column for each output column is worked out once and reused for every row. Going
  // from 4 columns to 10, column 9 reads 9 * 4 / 10 = 3, the last one; since x stays below width,
  // the result stays below the old width.
  for (int x = 0; x < width; ++x)
    fromX[x] = static_cast<std::size_t>(static_cast<int64_t>(x) * image.width / width);
  uint8_t* out = resized.data();
  for (int y = 0; y < height; ++y) {
    // Row 0 counts too, so even a small picture asks once before any work; 600 rows ask at 0, 256
    // and 512.
    if (y % kResizeRowsPerCheck == 0 && ImagingStopRequested(ImagingWork::Resizing))
      return Fail(kImagingStopped, {}, "the picture was not resized: the program was told to stop");
    const int64_t sy = static_cast<int64_t>(y) * image.height / height;
    const uint8_t* in = image.pixels.data() + static_cast<std::size_t>(sy) * static_cast<std::size_t>(image.bytesPerRow);
    for (int x = 0; x < width; ++x) *out++ = in[fromX[x]];
  }
  image.width = width;
  image.height = height;
  // The new rows are packed without padding, whatever the old row length was.
  image.bytesPerRow = width;
  // The size has to be read before the move below empties resized.
  image.totalBytes = static_cast<int64_t>(resized.size());
  image.pixels = std::move(resized);
  return kImagingSuccess;
}

int SaveJpeg(const LeadImageDescriptor& image, const std::string& output, int /*subformat*/,
             int qFactor, int /*alpha*/) {
  Begin();
  if (!Kit().jpegWriteEnabled) return Fail(kImagingNotGif, output, "cannot be written: JPEG writing is not enabled");
  if (!HoldsPicture(image)) return Fail(kImagingNoPicture, output, "was not written: there is no picture");
  if (image.bitsPerPixel < 8)
    return Fail(kImagingTooFewBits, output,
                "cannot be written: its picture has a colour table of " + std::to_string(1 << image.bitsPerPixel) +
                    " entries; the converters need 256");
  // Reported as a failure to create the output, whereas ConvertFileToJpeg blames its input for the
  // same limit with kImagingNotGif. ResizeImage can bring a larger picture within it.
  if (image.width > kJpegMaxSide || image.height > kJpegMaxSide)
    return Fail(kImagingCreateFailed, output,
                "cannot be written: a JPEG picture can be at most " + Size(kJpegMaxSide, kJpegMaxSide) + ", not " +
                    Size(image.width, image.height));
  JpegPicture picture;
  picture.width = image.width;
  picture.height = image.height;
  picture.palette = image.palette;
  picture.grey = PaletteIsGrey(image);
  picture.qFactor = qFactor;
  std::string outputHost;
  int r = OutputHostPath(output, outputHost);
  if (r != kImagingSuccess) return r;
  MemoryRows rows(image);
  std::string problem;
  r = WriteJpegFile(outputHost, picture, rows, problem);
  return r == kImagingSuccess ? r : Fail(r, output, problem);
}

void ReleaseImage(LeadImageDescriptor& image) noexcept {
  image = LeadImageDescriptor{};
}

}  // namespace platform
