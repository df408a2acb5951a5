// The kit's own GIF decoder on the kinds of LZW data encoders produce: the
// table filled and cleared many times, strings thousands of pixels long,
// small code sizes, and a table that stays full without a clear.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <map>
#include <memory>
#include <random>

#include "platform/imaging/gif.h"
#include "platform/imaging/imaging.h"
#include "tests/convert/gif_maker.h"
#include "tests/convert/run_program.h"

namespace convert_test {
namespace {

std::vector<uint8_t> Loaded(const std::string& path, int& bits) {
  platform::LeadImageDescriptor image;
  EXPECT_EQ(platform::LoadImage(path, image, 4, 1, 0, 0), platform::kImagingSuccess);
  bits = image.bitsPerPixel;
  return image.pixels;
}

TEST(GifDecoder, WhatGiflibEncodes) {
  struct Case {
    const char* name;
    int width, height, colours;
    bool interlaced;
    int pattern;   // 0 noise, 1 one colour, 2 stripes
  };
  const Case cases[] = {
      {"noise, table cleared again and again", 300, 200, 256, false, 0},
      {"noise interlaced", 123, 77, 256, true, 0},
      {"one colour: strings thousands long", 1500, 400, 256, false, 1},
      {"two colours", 97, 61, 2, false, 2},
      {"two colours interlaced", 64, 9, 2, true, 0},
      {"sixteen colours", 200, 50, 16, false, 2},
      {"four colours, one colour", 1000, 100, 4, true, 1},
  };
  ScratchDir dir;
  std::mt19937 rng(5);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GifPicture gif;
    gif.width = c.width;
    gif.height = c.height;
    gif.palette = GreyPalette(c.colours);
    gif.interlaced = c.interlaced;
    gif.pixels.resize(static_cast<std::size_t>(c.width) * c.height);
    for (std::size_t i = 0; i < gif.pixels.size(); ++i) {
      int x = static_cast<int>(i % c.width);
      gif.pixels[i] = static_cast<uint8_t>(c.pattern == 0   ? rng() % c.colours
                                           : c.pattern == 1 ? c.colours - 1
                                                            : (x / 3) % c.colours);
    }
    WriteFile(dir / "in.gif", MakeGif(gif));
    int bits = 0;
    EXPECT_EQ(Loaded(dir / "in.gif", bits), gif.pixels);
    EXPECT_EQ(1 << bits, c.colours);
  }
}

// An LZW encoder that, like some encoders do, never clears a full table
// but goes on with 12-bit codes for the strings it has.
std::string LzwWithoutClear(const std::vector<uint8_t>& pixels, int minCodeSize) {
  const int clear = 1 << minCodeSize;
  std::string out;
  uint32_t bitBuffer = 0;
  int bitCount = 0;
  int codeSize = minCodeSize + 1;
  auto emit = [&](int code) {
    bitBuffer |= static_cast<uint32_t>(code) << bitCount;
    bitCount += codeSize;
    while (bitCount >= 8) {
      out.push_back(static_cast<char>(bitBuffer & 0xFF));
      bitBuffer >>= 8;
      bitCount -= 8;
    }
  };
  std::map<std::pair<int, int>, int> table;
  int next = clear + 2;
  emit(clear);
  int current = pixels[0];
  for (std::size_t i = 1; i < pixels.size(); ++i) {
    auto found = table.find({current, pixels[i]});
    if (found != table.end()) {
      current = found->second;
      continue;
    }
    emit(current);
    if (next < 4096) {
      table[{current, pixels[i]}] = next++;
      // The decoder sees each entry one code later.
      if (next > (1 << codeSize) && codeSize < 12) ++codeSize;
    }
    current = pixels[i];
  }
  emit(current);
  emit(clear + 1);
  if (bitCount > 0) out.push_back(static_cast<char>(bitBuffer & 0xFF));
  return out;
}

TEST(GifDecoder, FullTableWithoutClear) {
  const int width = 250, height = 160;
  std::vector<uint8_t> pixels(width * height);
  std::mt19937 rng(11);
  // Noise fills the table quickly; the stripes after it use long strings
  // of the full table.
  for (std::size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = static_cast<uint8_t>(i < pixels.size() / 2 ? rng() % 256 : (i % width) / 10);
  const std::string gif = GifAround(width, height, LzwWithoutClear(pixels, 8));

  int w = 0, h = 0;
  std::vector<uint8_t> reference;
  ASSERT_TRUE(DecodeWithGiflib(gif, w, h, reference));
  ASSERT_EQ(reference, pixels) << "the test's encoder is wrong";

  ScratchDir dir;
  WriteFile(dir / "in.gif", gif);
  int bits = 0;
  EXPECT_EQ(Loaded(dir / "in.gif", bits), pixels);
}

// Codes that no encoder could write: one beyond the next free entry, the
// one being defined right after a clear, the end code before the last
// pixel.
TEST(GifDecoder, ImpossibleCodes) {
  ScratchDir dir;
  platform::EnableJpegWrite();
  auto bits9 = [](std::initializer_list<int> codes) {
    std::string out;
    uint32_t buffer = 0;
    int count = 0;
    for (int c : codes) {
      buffer |= static_cast<uint32_t>(c) << count;
      count += 9;
      while (count >= 8) {
        out.push_back(static_cast<char>(buffer & 0xFF));
        buffer >>= 8;
        count -= 8;
      }
    }
    if (count > 0) out.push_back(static_cast<char>(buffer & 0xFF));
    return out;
  };
  struct Case {
    const char* name;
    std::string lzw;
    int result;
  };
  const Case cases[] = {
      {"four pixels", bits9({256, 1, 2, 258, 257}), platform::kImagingSuccess},
      {"a code not yet defined", bits9({256, 1, 300, 2, 3, 257}), platform::kImagingNotGif},
      {"the next code right after a clear", bits9({256, 258, 1, 2, 257}), platform::kImagingNotGif},
      {"the end code too soon", bits9({256, 1, 257, 2, 3}), platform::kImagingNotGif},
      {"data ending too soon", bits9({256, 1}), platform::kImagingNotGif},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(dir / "in.gif", GifAround(2, 2, c.lzw));
    platform::LeadImageDescriptor image;
    EXPECT_EQ(platform::LoadImage(dir / "in.gif", image, 4, 1, 0, 0), c.result);
    if (c.result == platform::kImagingSuccess) {
      EXPECT_EQ(image.pixels, (std::vector<uint8_t>{1, 2, 1, 2}));
    }
  }
  platform::ResetImagingKit();
}

// Random but valid code streams (any defined code, the one being defined,
// clears at random, tables that fill up), held to a plain decoder that
// keeps every string whole.
TEST(GifDecoder, RandomCodeStreams) {
  std::mt19937 rng(2024);
  auto decoder = std::make_unique<platform::GifLzwDecoder>();
  for (int round = 0; round < 300; ++round) {
    const int minCodeSize = 2 + static_cast<int>(rng() % 7);
    const int clear = 1 << minCodeSize;
    // Three kinds of stream: long strings with frequent clears; thousands
    // of codes without a clear, so that the table fills and stays full;
    // the same with a rare clear.
    const int kind = round % 3;
    const std::size_t targetPixels = kind == 0 ? 1 + rng() % 30000 : SIZE_MAX;
    const int targetCodes = kind == 0 ? INT32_MAX : 4000 + static_cast<int>(rng() % 5000);
    const unsigned clearOneIn = kind == 0 ? 64 : kind == 1 ? 0 : 3000;
    int codes = 0;
    std::vector<std::vector<uint8_t>> strings;
    auto reset = [&] {
      strings.assign(static_cast<std::size_t>(clear) + 2, {});
      for (int c = 0; c < clear; ++c) strings[c] = {static_cast<uint8_t>(c)};
    };
    reset();
    std::string data;
    uint64_t buffer = 0;
    int count = 0, codeSize = minCodeSize + 1, previous = -1;
    auto emit = [&](int code) {
      buffer |= static_cast<uint64_t>(code) << count;
      count += codeSize;
      while (count >= 8) {
        data.push_back(static_cast<char>(buffer & 0xFF));
        buffer >>= 8;
        count -= 8;
      }
    };
    std::vector<uint8_t> expected;
    while (expected.size() < targetPixels && codes < targetCodes) {
      ++codes;
      if (previous >= 0 && clearOneIn != 0 && rng() % clearOneIn == 0) {
        emit(clear);
        reset();
        codeSize = minCodeSize + 1;
        previous = -1;
        continue;
      }
      const int next = static_cast<int>(strings.size());
      int code;
      if (previous < 0) {
        code = static_cast<int>(rng() % clear);
      } else {
        // A root, a defined string, or the one being defined.
        const int top = next < 4096 ? next : 4095;
        if (rng() % 3 == 0) {
          code = static_cast<int>(rng() % clear);
        } else if (kind == 0) {
          code = top - static_cast<int>(rng() % 8);   // the longest strings
        } else {
          code = clear + 2 + static_cast<int>(rng() % (top - clear - 1));
        }
        if (code == clear || code == clear + 1 || code < 0) code = 0;
      }
      std::vector<uint8_t> s = code < next ? strings[code] : strings[previous];
      if (code >= next) s.push_back(strings[previous][0]);
      emit(code);
      expected.insert(expected.end(), s.begin(), s.end());
      if (previous >= 0 && next < 4096) {
        std::vector<uint8_t> added = strings[previous];
        added.push_back(s[0]);
        strings.push_back(added);
        if (static_cast<int>(strings.size()) == (1 << codeSize) && codeSize < 12) ++codeSize;
      }
      previous = code;
    }
    if (count > 0) data.push_back(static_cast<char>(buffer & 0xFF));
    // Sometimes the picture ends before the data does, inside a string.
    const std::size_t whole = expected.size();
    const std::size_t n = rng() % 2 ? whole : whole - rng() % whole;
    SCOPED_TRACE("round " + std::to_string(round) + ", code size " + std::to_string(minCodeSize));
    const std::size_t dataBytes = data.size();
    data.append(8, '\0');
    std::vector<uint8_t> out(n + platform::GifLzwDecoder::kSlack);
    ASSERT_EQ(decoder->Decode(reinterpret_cast<const uint8_t*>(data.data()), dataBytes, minCodeSize,
                              out.data(), n),
              platform::kImagingSuccess);
    out.resize(n);
    expected.resize(n);
    ASSERT_EQ(out, expected);
    // A picture larger than the data holds.
    if (n == whole) {
      std::vector<uint8_t> more(n + 4096 + platform::GifLzwDecoder::kSlack);
      EXPECT_EQ(decoder->Decode(reinterpret_cast<const uint8_t*>(data.data()), dataBytes, minCodeSize,
                                more.data(), n + 4096),
                platform::kImagingNotGif);
    }
  }
}

}  // namespace
}  // namespace convert_test
