/*
 * Reads a GIF's palette, shows its first picture on the screen, and saves a screen rectangle as a
 * GIF, with giflib doing the coding. Both directions go through memory: Decoder loads the whole
 * file and feeds giflib through ReadBytes, while GxGifSave collects the output in a string through
 * WriteBytes and writes the file last. Decoder's Result must be checked before Gif or FirstPicture
 * is used, since the giflib handle is null after a failure. Palette values are 6 bits per channel
 * on the kit's side and 8 bits in the file.
 */
#include "platform/gx/gif.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dos/file.h"
#include "platform/gx/kit.h"

namespace platform {
namespace {

// giflib reads from memory: the file is read whole through the DOS file
// layer, so names resolve the way every other file's do.
struct Reader {
  const std::string* bytes;
  size_t at = 0;
};

int ReadBytes(GifFileType* gif, GifByteType* into, int n) {
  auto* r = static_cast<Reader*>(gif->UserData);
  if (n <= 0) return 0;
  const size_t left = r->bytes->size() - r->at;
  // At the end of the data the count comes back short, which giflib takes as a read error, so a
  // truncated file ends in an error and not in a read past the buffer.
  const size_t got = std::min(left, static_cast<size_t>(n));
  std::memcpy(into, r->bytes->data() + r->at, got);
  r->at += got;
  return static_cast<int>(got);
}

int WriteBytes(GifFileType* gif, const GifByteType* from, int n) {
  auto* out = static_cast<std::string*>(gif->UserData);
  // giflib is C code that an exception must not pass through; a short count makes it report a
  // write error instead.
  try {
    out->append(reinterpret_cast<const char*>(from), static_cast<size_t>(n));
  } catch (...) {
    return 0;
  }
  return n;
}

// An open decoder, closed however the reading ends.
class Decoder {
 public:
  explicit Decoder(std::string_view file) {
    if (ReadWholeFile(file, bytes_) != 0) {
      result_ = kGxErrFile;
      return;
    }
    reader_.bytes = &bytes_;
    int error = 0;
    // giflib keeps the address of reader_, which in turn points at bytes_, so the object must stay
    // where it is; that is why copying is deleted.
    gif_ = DGifOpen(&reader_, ReadBytes, &error);
    result_ = gif_ != nullptr ? kGxOk : kGxErrFormat;
  }
  ~Decoder() {
    if (gif_ != nullptr) {
      int error = 0;
      DGifCloseFile(gif_, &error);
    }
  }
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;

  int16_t Result() const noexcept { return result_; }
  GifFileType* Gif() const noexcept { return gif_; }

  // Moves to the first picture's descriptor, passing extensions (the
  // graphic control of that picture gives its transparent colour).
  bool FirstPicture(int& transparent) {
    // Stays -1 when no graphic control names a colour; pixel values are unsigned bytes, so -1
    // matches none of them.
    transparent = -1;
    for (;;) {
      GifRecordType type;
      if (DGifGetRecordType(gif_, &type) == GIF_ERROR) return false;
      if (type == IMAGE_DESC_RECORD_TYPE) return DGifGetImageDesc(gif_) != GIF_ERROR;
      if (type == TERMINATE_RECORD_TYPE) return false;
      if (type != EXTENSION_RECORD_TYPE) continue;
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif_, &code, &block) == GIF_ERROR) return false;
      // block[0] is the length of the sub-block and its data starts at block + 1.
      if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4) {
        GraphicsControlBlock gcb;
        if (DGifExtensionToGCB(block[0], block + 1, &gcb) != GIF_ERROR) transparent = gcb.TransparentColor;
      }
      // The remaining sub-blocks must be read up to the null that ends them, or the next record
      // type would be taken from the middle of the extension.
      while (block != nullptr) {
        if (DGifGetExtensionNext(gif_, &block) == GIF_ERROR) return false;
      }
    }
  }

 private:
  std::string bytes_;
  Reader reader_{nullptr};
  GifFileType* gif_ = nullptr;
  int16_t result_ = kGxErrFormat;
};

}  // namespace

int16_t GxGifReadPalette(int16_t, std::string_view file, uint8_t* palette768) {
  if (palette768 == nullptr) return kGxErrParam;
  Decoder d(file);
  if (d.Result() < 0) return d.Result();
  const ColorMapObject* map = d.Gif()->SColorMap;
  int transparent = -1;
  // The file-wide colour map is preferred; without one, the first picture's own map is used.
  // Either belongs to the decoder and is valid only while d lives.
  if (map == nullptr) {
    if (!d.FirstPicture(transparent)) return kGxErrFormat;
    map = d.Gif()->Image.ColorMap;
  }
  if (map == nullptr || map->Colors == nullptr) return kGxErrFormat;
  // Cleared only after every check, so a failed call leaves the caller's buffer alone, and entries
  // past a shorter map come out black.
  std::memset(palette768, 0, 768);
  const int n = std::min(map->ColorCount, 256);
  for (int i = 0; i < n; ++i) {
    // 8 bits to 6: 255 becomes 63 and 128 becomes 32.
    palette768[i * 3] = static_cast<uint8_t>(map->Colors[i].Red >> 2);
    palette768[i * 3 + 1] = static_cast<uint8_t>(map->Colors[i].Green >> 2);
    palette768[i * 3 + 2] = static_cast<uint8_t>(map->Colors[i].Blue >> 2);
  }
  return kGxOk;
}

int16_t GxGifDisplay(std::string_view file, int16_t x, int16_t y, int16_t) {
  if (!GxGraphicsActive()) return kGxErrNotGraphics;
  Decoder d(file);
  if (d.Result() < 0) return d.Result();
  int transparent = -1;
  if (!d.FirstPicture(transparent)) return kGxErrFormat;
  const GifImageDesc& desc = d.Gif()->Image;
  const int w = desc.Width, h = desc.Height;
  if (w <= 0 || h <= 0) return kGxErrFormat;
  const gx_internal::Surface s = gx_internal::ScreenSurface();
  std::vector<GifPixelType> line(static_cast<size_t>(w));
  // Interlaced rows come in four passes.
  static constexpr int kStart[] = {0, 4, 2, 1};
  static constexpr int kStep[] = {8, 8, 4, 2};
  const int passes = desc.Interlace ? 4 : 1;
  int16_t result = kGxOk;
  for (int pass = 0; pass < passes && result == kGxOk; ++pass) {
    const int start = desc.Interlace ? kStart[pass] : 0, step = desc.Interlace ? kStep[pass] : 1;
    for (int row = start; row < h; row += step) {
      // Rows off the screen are decoded too, because the compressed data can only be read in
      // sequence.
      if (DGifGetLine(d.Gif(), line.data(), w) == GIF_ERROR) {
        result = kGxErrFormat;
        break;
      }
      const int sy = y + desc.Top + row;
      if (sy < 0 || sy >= s.height) continue;
      uint8_t* out = s.pixels + static_cast<size_t>(sy) * static_cast<size_t>(s.width);
      for (int i = 0; i < w; ++i) {
        const int sx = x + desc.Left + i;
        // Transparency is tested on the file's own index, before the mask can change it.
        if (sx < 0 || sx >= s.width || line[static_cast<size_t>(i)] == transparent) continue;
        // Keeps the index within the surface's range: with a mask of 15, index 200 is stored as 8.
        out[sx] = static_cast<uint8_t>(line[static_cast<size_t>(i)] & s.mask);
      }
    }
  }
  // Reached after a decoding error as well, since the rows before it are already on the screen.
  gx_internal::ScreenChanged();
  return result;
}

int16_t GxGifSave(std::string_view file, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t) {
  if (!GxGraphicsActive()) return kGxErrNotGraphics;
  const gx_internal::Surface s = gx_internal::ScreenSurface();
  // Corners may come in any order and are cut to the screen; a rectangle wholly outside leaves
  // nothing and is a parameter error.
  const int ax1 = std::max<int>(std::min(x1, x2), 0), ax2 = std::min<int>(std::max(x1, x2), s.width - 1);
  const int ay1 = std::max<int>(std::min(y1, y2), 0), ay2 = std::min<int>(std::max(y1, y2), s.height - 1);
  if (ax1 > ax2 || ay1 > ay2) return kGxErrParam;
  const int w = ax2 - ax1 + 1, h = ay2 - ay1 + 1;

  uint8_t dac[768];
  ReadDacRegisters(0, 256, dac);
  GifColorType colours[256];
  for (int i = 0; i < 256; ++i) {
    // Repeating the top bits in the low ones makes 63 become 255 and not 252. 32 becomes 130, and
    // the shift by 2 in GxGifReadPalette gives 32 back.
    auto wide = [](uint8_t v) { return static_cast<GifByteType>((v << 2) | (v >> 4)); };
    colours[i] = GifColorType{wide(dac[i * 3]), wide(dac[i * 3 + 1]), wide(dac[i * 3 + 2])};
  }
  ColorMapObject* map = GifMakeMapObject(256, colours);
  if (map == nullptr) return kGxErrMemory;
  std::string bytes;
  int error = 0;
  GifFileType* gif = EGifOpen(&bytes, WriteBytes, &error);
  if (gif == nullptr) {
    GifFreeMapObject(map);
    return kGxErrMemory;
  }
  // Set before the screen descriptor because the version stamp is written with it; false selects
  // GIF87a, and no extensions are written here.
  EGifSetGifVersion(gif, false);
  bool ok = EGifPutScreenDesc(gif, w, h, 8, 0, map) != GIF_ERROR &&
            EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr) != GIF_ERROR;
  std::vector<GifPixelType> line(static_cast<size_t>(w));
  for (int row = 0; ok && row < h; ++row) {
    std::memcpy(line.data(), s.pixels + static_cast<size_t>(ay1 + row) * static_cast<size_t>(s.width) + static_cast<size_t>(ax1),
                static_cast<size_t>(w));
    ok = EGifPutLine(gif, line.data(), w) != GIF_ERROR;
  }
  // The close stands first so that it runs even after an earlier failure; with the operands
  // swapped the handle would leak.
  ok = EGifCloseFile(gif, &error) != GIF_ERROR && ok;
  // giflib made its own copy for the screen descriptor, so this one is still ours to free.
  GifFreeMapObject(map);
  if (!ok) return kGxErrMemory;
  // The file is touched only once encoding has succeeded, so an encoding error leaves an existing
  // file of that name as it was.
  return WriteWholeFile(file, bytes) == 0 ? kGxOk : kGxErrFile;
}

}  // namespace platform
