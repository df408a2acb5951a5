/*
 * Loads GIFs as palette-index pictures, resizes them and writes them as JPEG files.
 * ConvertFileToJpeg goes from file to file in one call, while LoadImage, ResizeImage and SaveJpeg
 * work on a descriptor the caller keeps between calls. Both routes end in WriteJpegFile, which
 * gets a JpegPicture and a row source, so it need not know where the rows come from. Both also
 * depend on one process-wide flag, set by EnableJpegWrite. The first step to fail ends the
 * operation, and its code is returned.
 */
#include "platform/imaging.h"

#include <new>
#include <utility>

#include "platform/dos_path.h"
#include "platform/imaging_gif.h"
#include "platform/imaging_jpeg.h"

namespace platform {
namespace {

bool g_jpegWriteEnabled = false;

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

// Names are DOS paths ("\KIVOZQ\JPEG\PIC.JPG", found in any case), or host
// paths as they stand when typed on a Linux command line.
int InputHostPath(const std::string& name, std::string& host) {
  HostPath hp = ResolvePath(name, Lookup::Existing, true);
  // Whatever the resolver's error was, the caller sees this one code, and host is left unchanged.
  if (hp.error != 0) return kImagingOpenFailed;
  host = std::move(hp.path);
  return kImagingSuccess;
}

int OutputHostPath(const std::string& name, std::string& host) {
  HostPath hp = ResolvePath(name, Lookup::ForCreate, true);
  if (hp.error != 0) return kImagingCreateFailed;
  host = std::move(hp.path);
  return kImagingSuccess;
}

// Hands out rows from the reader's own decoded picture. It keeps a reference, so the reader must
// outlive it and must have decoded before the first row is asked for.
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

// Steps through the descriptor by bytesPerRow, so bytes past the width are passed over. Rows are
// not checked against the pixel buffer here; SaveJpeg calls HoldsPicture first for that.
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

// The size is multiplied as size_t, since the product of two large int values could overflow. A
// row may be longer than the width, but not shorter.
bool HoldsPicture(const LeadImageDescriptor& image) noexcept {
  return image.width > 0 && image.height > 0 && image.bytesPerRow >= image.width &&
         image.pixels.size() >= static_cast<std::size_t>(image.bytesPerRow) * static_cast<std::size_t>(image.height);
}

// Checks only the entries in use, at most 256; an empty palette does not count as grey. The result
// comes from the entries themselves, not from flags, which would be stale after a caller changed
// the palette.
bool PaletteIsGrey(const LeadImageDescriptor& image) noexcept {
  int n = image.paletteColours < 256 ? image.paletteColours : 256;
  for (int i = 0; i < n; ++i) {
    if (image.palette[i][0] != image.palette[i][1] || image.palette[i][1] != image.palette[i][2]) return false;
  }
  return n > 0;
}

}  // namespace

void EnableJpegWrite() noexcept { g_jpegWriteEnabled = true; }

void ResetImagingKit() noexcept { g_jpegWriteEnabled = false; }

void JpegQuantTable(int table, int qFactor, uint16_t out[64]) noexcept {
  const uint16_t* base = table == 0 ? kAnnexKLuminance : kAnnexKChrominance;
  for (int i = 0; i < 64; ++i) {
    // The product is 64-bit so that a large factor cannot overflow before the division. A factor
    // of 50 keeps the base value; 25 turns 16 into 400 / 50 = 8, and 5 turns it into 80 / 50 = 1,
    // which is raised to 2.
    int64_t v = static_cast<int64_t>(base[i]) * qFactor / 50;
    out[i] = static_cast<uint16_t>(v < 2 ? 2 : v > 255 ? 255 : v);
  }
}

int ConvertFileToJpeg(const std::string& input, const std::string& output, int /*subformat*/,
                      int qFactor, int /*alpha*/) {
  if (!g_jpegWriteEnabled) return kImagingNotGif;
  std::string inputHost, outputHost;
  int r = InputHostPath(input, inputHost);
  if (r != kImagingSuccess) return r;
  GifReader reader;
  r = reader.Open(inputHost);
  if (r != kImagingSuccess) return r;
  // Known once the file is open, so a picture with too few colours is turned down before the work
  // of decoding.
  if (reader.Bits() < 8) return kImagingTooFewBits;
  // The whole picture is decoded before the output is touched.
  r = reader.Decode();
  if (r != kImagingSuccess) return r;
  JpegPicture picture;
  picture.width = reader.Width();
  picture.height = reader.Height();
  picture.palette = reader.Palette();
  picture.grey = reader.GreyPalette();
  picture.qFactor = qFactor;
  r = OutputHostPath(output, outputHost);
  if (r != kImagingSuccess) return r;
  DecodedRows rows(reader);
  return WriteJpegFile(outputHost, picture, rows);
}

int LoadImage(const std::string& input, LeadImageDescriptor& image, int /*loadMode*/,
              int memoryKind, int /*reserved1*/, int /*reserved2*/) {
  // Released before any step can fail, so after an error the descriptor is empty and does not
  // still hold the previous picture.
  ReleaseImage(image);
  std::string inputHost;
  int r = InputHostPath(input, inputHost);
  if (r != kImagingSuccess) return r;
  GifReader reader;
  r = reader.Open(inputHost);
  if (r != kImagingSuccess) return r;
  r = reader.Decode();
  if (r != kImagingSuccess) return r;
  // Pixels go to a local first; the descriptor is filled only when no error return is left.
  std::vector<uint8_t> pixels;
  r = reader.TakePixels(pixels);
  if (r != kImagingSuccess) return r;

  image.width = reader.Width();
  image.height = reader.Height();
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

// Builds the new pixels beside the old ones and swaps them in at the end, so an error return
// leaves the picture as it was.
int ResizeImage(LeadImageDescriptor& image, int width, int height) {
  if (!HoldsPicture(image) || width <= 0 || height <= 0) return kImagingNoPicture;
  std::vector<uint8_t> resized;
  std::vector<std::size_t> fromX;
  try {
    resized.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    fromX.resize(static_cast<std::size_t>(width));
  } catch (const std::bad_alloc&) {
    return kImagingNoMemory;
  }
  // Source columns are worked out once and used for every row. Going from 4 columns to 2 picks 0
  // and 2; going from 2 to 4 picks 0, 0, 1, 1. As x stays below width, the result stays below
  // image.width.
  for (int x = 0; x < width; ++x)
    fromX[x] = static_cast<std::size_t>(static_cast<int64_t>(x) * image.width / width);
  uint8_t* out = resized.data();
  for (int y = 0; y < height; ++y) {
    // The same rule picks the source row, which is then found by the old bytesPerRow, still
    // unchanged at this point.
    const int64_t sy = static_cast<int64_t>(y) * image.height / height;
    const uint8_t* in = image.pixels.data() + static_cast<std::size_t>(sy) * static_cast<std::size_t>(image.bytesPerRow);
    for (int x = 0; x < width; ++x) *out++ = in[fromX[x]];
  }
  // Only existing indexes were copied and no colours mixed, so the palette, its flags and the bit
  // depth still hold.
  image.width = width;
  image.height = height;
  image.bytesPerRow = width;
  image.totalBytes = static_cast<int64_t>(resized.size());
  image.pixels = std::move(resized);
  return kImagingSuccess;
}

int SaveJpeg(const LeadImageDescriptor& image, const std::string& output, int /*subformat*/,
             int qFactor, int /*alpha*/) {
  // These checks come before the output name is resolved, so a refused save never gets as far as
  // the file.
  if (!g_jpegWriteEnabled) return kImagingNotGif;
  if (!HoldsPicture(image)) return kImagingNoPicture;
  if (image.bitsPerPixel < 8) return kImagingTooFewBits;
  JpegPicture picture;
  picture.width = image.width;
  picture.height = image.height;
  picture.palette = image.palette;
  picture.grey = PaletteIsGrey(image);
  picture.qFactor = qFactor;
  std::string outputHost;
  int r = OutputHostPath(output, outputHost);
  if (r != kImagingSuccess) return r;
  // Refers to the caller's pixels without copying them, so they must stay in place until the write
  // returns.
  MemoryRows rows(image);
  return WriteJpegFile(outputHost, picture, rows);
}

void ReleaseImage(LeadImageDescriptor& image) noexcept {
  // Assigning a fresh descriptor resets the palette and sizes along with the pixels, so no stale
  // field outlives the picture.
  image = LeadImageDescriptor{};
}

}  // namespace platform
