/*
 * Takes JPEG bytes apart for the tests in two independent ways. One walks the segments by their
 * length fields up to the scan, collecting tables and frame data, then searches the entropy-coded
 * bytes for the closing marker. The other has libjpeg decode the pixels. Samples from libjpeg and
 * from a PNM file end up in the same struct, which the PSNR function compares with the source GIF.
 * A rejected input shows in ok, or in valid and problem, while fields filled before the rejection
 * stay set, so callers check the flags first.
 */
#include "tests/convert/jpeg_probe.h"

#include <cctype>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

namespace convert_test {
namespace {

// Position of each zig-zag coefficient in natural order.
constexpr int kZigZag[64] = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

HuffmanTable Table(std::array<uint8_t, 16> bits, std::vector<uint8_t> values) {
  HuffmanTable t;
  t.bits = bits;
  t.values = std::move(values);
  return t;
}

// pub has to stay the first member: libjpeg only knows the address of pub, and JumpOut casts that
// address back to the whole struct to reach jump.
struct TestErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

// libjpeg's stock error_exit ends the process, and a replacement must not return to the library.
// The jump lands in ReadDecode's setjmp, so a bad file fails one decode and not the whole test
// run.
[[noreturn]] void JumpOut(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<TestErrorManager*>(cinfo->err)->jump, 1);
}
// Drops the text of libjpeg's warnings, which by themselves do not end a decode.
void Quiet(j_common_ptr) {}

// cinfo and err belong to the caller because locals of this function changed after setjmp would
// have indeterminate values once longjmp comes back.
bool ReadDecode(jpeg_decompress_struct& cinfo, TestErrorManager& err, const std::string& bytes,
                Decoded& out) {
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = JumpOut;
  err.pub.output_message = Quiet;
  // The jump target must be set before the first call that can raise an error. setjmp gives 0 on
  // the direct pass and 1 when JumpOut returns here, where the decoder's memory is released.
  if (setjmp(err.jump) != 0) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  // libjpeg reads straight from this buffer, so bytes must outlive the decode.
  jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.data()),
               static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&cinfo, TRUE);
  cinfo.out_color_space = cinfo.num_components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_start_decompress(&cinfo);
  out.width = static_cast<int>(cinfo.output_width);
  out.height = static_cast<int>(cinfo.output_height);
  out.components = cinfo.output_components;
  // The output size is settled only by jpeg_start_decompress, so the buffer cannot be sized
  // earlier.
  out.samples.resize(static_cast<std::size_t>(out.width) * out.height * out.components);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = out.samples.data() + static_cast<std::size_t>(cinfo.output_scanline) * out.width * out.components;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

}  // namespace

JpegMarkers ReadMarkers(const std::string& bytes) {
  JpegMarkers m;
  auto at = [&](std::size_t i) { return static_cast<int>(static_cast<uint8_t>(bytes[i])); };
  // JPEG words are big-endian: 01 F5 gives 1 * 256 + 245 = 501.
  auto word = [&](std::size_t i) { return at(i) * 256 + at(i + 1); };
  if (bytes.size() < 4 || at(0) != 0xFF || at(1) != 0xD8) {
    m.problem = "no SOI";
    return m;
  }
  m.markers.push_back(0xD8);
  std::size_t pos = 2;
  for (;;) {
    if (pos + 4 > bytes.size() || at(pos) != 0xFF) {
      m.problem = "segment expected";
      return m;
    }
    int marker = at(pos + 1);
    m.markers.push_back(marker);
    // The length counts its own two bytes but not the marker. With a length of 16 the payload is
    // the 14 bytes from pos + 4, and the next segment starts at pos + 18.
    std::size_t len = static_cast<std::size_t>(word(pos + 2));
    if (len < 2 || pos + 2 + len > bytes.size()) {
      m.problem = "segment length";
      return m;
    }
    std::size_t p = pos + 4, end = pos + 2 + len;
    if (marker == 0xE0 && m.app0.empty()) m.app0 = bytes.substr(p, end - p);
    if (marker == 0xDB) {
      // One DQT segment may hold several tables, each led by a byte with the precision in the high
      // half and the table number in the low half.
      while (p < end) {
        int pq = at(p) >> 4, tq = at(p) & 15;
        ++p;
        std::array<int, 64> q{};
        for (int i = 0; i < 64; ++i) {
          // Values are stored in zig-zag order and put back in natural order here: the third one
          // (i = 2) goes to q[8], the start of the second row.
          q[kZigZag[i]] = pq ? word(p + 2 * i) : at(p + i);
        }
        p += pq ? 128 : 64;
        m.quant[tq] = q;
        m.quantPrecision[tq] = pq;
      }
    }
    // C4, C8 and CC lie in the SOF range but are not frame headers.
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
      m.sofMarker = marker;
      m.precision = at(p);
      m.height = word(p + 1);
      m.width = word(p + 3);
      int n = at(p + 5);
      for (int i = 0; i < n; ++i) {
        // Each component takes three bytes: id, sampling factors, table number. A factor byte of
        // 0x22 means h = 2 and v = 2.
        std::size_t c = p + 6 + 3 * i;
        m.components.push_back({at(c), at(c + 1) >> 4, at(c + 1) & 15, at(c + 2)});
      }
    }
    if (marker == 0xC4) {
      while (p < end) {
        int key = at(p);
        ++p;
        HuffmanTable t;
        int total = 0;
        for (int i = 0; i < 16; ++i) {
          t.bits[i] = static_cast<uint8_t>(at(p + i));
          // The sixteen counts add up to the number of values that follow, which is the only way
          // to find where the next table starts.
          total += t.bits[i];
        }
        p += 16;
        for (int i = 0; i < total; ++i) t.values.push_back(static_cast<uint8_t>(at(p + i)));
        p += total;
        m.huffman[key] = t;
      }
    }
    if (marker == 0xDD) m.restartInterval = true;
    pos = end;
    // The scan data after the SOS header has no length field, so the walk stops once pos is on its
    // first byte.
    if (marker == 0xDA) break;
  }
  // Entropy-coded data: FF 00 is a stuffed byte, FF D0..D7 a restart.
  for (; pos + 1 < bytes.size(); ++pos) {
    if (at(pos) != 0xFF) continue;
    int next = at(pos + 1);
    if (next == 0x00) continue;
    if (next >= 0xD0 && next <= 0xD7) {
      m.restartMarkers = true;
      continue;
    }
    // A run of FF bytes is fill; the next pass looks at the second FF as a possible marker start.
    if (next == 0xFF) continue;
    m.markers.push_back(next);
    // The first real marker after the scan must be EOI in the last two bytes, so a second scan or
    // trailing bytes are rejected.
    if (next != 0xD9 || pos + 2 != bytes.size()) {
      m.problem = "data after the scan";
      return m;
    }
    m.valid = true;
    return m;
  }
  m.problem = "no EOI";
  return m;
}

HuffmanTable AnnexKDcLuminance() {
  return Table({0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
}

HuffmanTable AnnexKDcChrominance() {
  return Table({0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
}

// The counts must match the list: 37 codes of up to 15 bits plus 0x7d = 125 of 16 bits make 162
// values.
HuffmanTable AnnexKAcLuminance() {
  return Table({0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7d},
               {0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51,
                0x61, 0x07, 0x22, 0x71, 0x14, 0x32, 0x81, 0x91, 0xa1, 0x08, 0x23, 0x42, 0xb1, 0xc1,
                0x15, 0x52, 0xd1, 0xf0, 0x24, 0x33, 0x62, 0x72, 0x82, 0x09, 0x0a, 0x16, 0x17, 0x18,
                0x19, 0x1a, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2a, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39,
                0x3a, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57,
                0x58, 0x59, 0x5a, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75,
                0x76, 0x77, 0x78, 0x79, 0x7a, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92,
                0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7,
                0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3,
                0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8,
                0xd9, 0xda, 0xe1, 0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0xea, 0xf1, 0xf2,
                0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa});
}

HuffmanTable AnnexKAcChrominance() {
  return Table({0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77},
               {0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12, 0x41, 0x51, 0x07,
                0x61, 0x71, 0x13, 0x22, 0x32, 0x81, 0x08, 0x14, 0x42, 0x91, 0xa1, 0xb1, 0xc1, 0x09,
                0x23, 0x33, 0x52, 0xf0, 0x15, 0x62, 0x72, 0xd1, 0x0a, 0x16, 0x24, 0x34, 0xe1, 0x25,
                0xf1, 0x17, 0x18, 0x19, 0x1a, 0x26, 0x27, 0x28, 0x29, 0x2a, 0x35, 0x36, 0x37, 0x38,
                0x39, 0x3a, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55, 0x56,
                0x57, 0x58, 0x59, 0x5a, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74,
                0x75, 0x76, 0x77, 0x78, 0x79, 0x7a, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89,
                0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9a, 0xa2, 0xa3, 0xa4, 0xa5,
                0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba,
                0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3, 0xd4, 0xd5, 0xd6,
                0xd7, 0xd8, 0xd9, 0xda, 0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0xea, 0xf2,
                0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa});
}

Decoded DecodeWithLibjpeg(const std::string& bytes) {
  Decoded out;
  jpeg_decompress_struct cinfo;
  TestErrorManager err;
  out.ok = ReadDecode(cinfo, err, bytes, out);
  return out;
}

Decoded ParsePnm(const std::string& bytes) {
  Decoded out;
  std::size_t pos = 0;
  // Leaves pos on the white space that ended the token, which the single step before the samples
  // relies on.
  auto token = [&]() {
    while (pos < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[pos]))) ++pos;
    std::size_t start = pos;
    while (pos < bytes.size() && !std::isspace(static_cast<unsigned char>(bytes[pos]))) ++pos;
    return bytes.substr(start, pos - start);
  };
  std::string magic = token();
  if (magic != "P5" && magic != "P6") return out;
  out.components = magic == "P6" ? 3 : 1;
  out.width = std::atoi(token().c_str());
  out.height = std::atoi(token().c_str());
  if (std::atoi(token().c_str()) != 255) return out;
  ++pos;  // the one white-space byte before the samples
  std::size_t n = static_cast<std::size_t>(out.width) * out.height * out.components;
  // atoi turns a missing or non-numeric size into 0, which is refused here, and the samples must
  // fill the rest of the input exactly.
  if (out.width <= 0 || out.height <= 0 || pos + n != bytes.size()) return out;
  out.samples.assign(bytes.begin() + static_cast<std::ptrdiff_t>(pos), bytes.end());
  out.ok = true;
  return out;
}

// Averages the squared error over all samples of all channels. A failed decode or a size mismatch
// scores 0, the worst result, so a minimum check fails.
double Psnr(const Decoded& decoded, const GifPicture& source) {
  if (!decoded.ok || decoded.width != source.width || decoded.height != source.height) return 0;
  double sum = 0;
  std::size_t n = 0;
  for (int y = 0; y < source.height; ++y)
    for (int x = 0; x < source.width; ++x) {
      std::size_t i = static_cast<std::size_t>(y) * source.width + x;
      const Rgb& rgb = source.palette[source.pixels[i]];
      for (int c = 0; c < decoded.components; ++c) {
        double d = double(decoded.samples[i * decoded.components + c]) - rgb[c];
        sum += d * d;
        ++n;
      }
    }
  double mse = sum / static_cast<double>(n);
  // Identical pictures would divide by zero and get 99 instead. A mean squared error of 65.025
  // gives 10 * log10(1000) = 30 dB.
  return mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

}  // namespace convert_test
