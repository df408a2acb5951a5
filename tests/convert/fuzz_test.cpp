// Mutated GIFs, from a fixed seed: every conversion ends with one of the
// kit's result codes, and every failed one leaves no file.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "convert/converters.h"
#include "platform/imaging/imaging.h"
#include "tests/convert/gif_maker.h"
#include "tests/convert/jpeg_probe.h"
#include "tests/convert/run_program.h"

namespace convert_test {
namespace {

// Between them the seeds cover both GIF versions, interlaced and plain rows, a local colour table
// and extension blocks, so that mutations reach each of these paths in the decoder.
std::vector<std::string> Seeds() {
  std::vector<std::string> seeds;
  GifPicture a = ColourGif(23, 17);
  a.extensions = true;
  seeds.push_back(MakeGif(a));
  GifPicture b = GreyGif(19, 29);
  b.interlaced = true;
  b.gif89 = false;
  seeds.push_back(MakeGif(b));
  GifPicture c = ColourGif(12, 9);
  c.localColourTable = true;
  c.interlaced = true;
  seeds.push_back(MakeGif(c));
  return seeds;
}

// Every draw comes from the caller's generator, so a case depends on all the draws before it.
// Adding or removing one changes every later case. The distribution's algorithm also differs
// between standard libraries, so case numbers compare only within one of them.
std::string Mutate(const std::string& seed, std::mt19937& rng) {
  std::string s = seed;
  // Gives 0 to n - 1. n must not be 0, because n - 1 would wrap round to the largest size; the
  // loop below therefore stops once the string is empty.
  auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
  int edits = 1 + static_cast<int>(pick(4));
  for (int e = 0; e < edits && !s.empty(); ++e) {
    switch (pick(5)) {
      case 0:   // a random byte anywhere
        s[pick(s.size())] = static_cast<char>(pick(256));
        break;
      case 1:   // one bit in the headers and descriptors, where it matters most
        s[pick(std::min<std::size_t>(s.size(), 800))] ^= static_cast<char>(1u << pick(8));
        break;
      case 2:   // cut short
        s.resize(pick(s.size()));
        break;
      case 3: {  // bytes inserted
        std::string junk(1 + pick(8), '\0');
        for (char& ch : junk) ch = static_cast<char>(pick(256));
        // The + 1 allows the position after the last byte, so the bytes can also be appended.
        s.insert(pick(s.size() + 1), junk);
        break;
      }
      default:  // bytes removed
        // erase stops at the end of the string when fewer bytes are left than asked for.
        s.erase(pick(s.size()), 1 + pick(16));
        break;
    }
  }
  return s;
}

const std::set<int> kKitResults{platform::kImagingSuccess,     platform::kImagingNoMemory,
                                platform::kImagingFileEmpty,   platform::kImagingNotGif,
                                platform::kImagingOpenFailed,  platform::kImagingCreateFailed,
                                platform::kImagingTooFewBits};

TEST(Fuzz, KitOperations) {
  platform::EnableJpegWrite();
  ScratchDir dir;
  std::mt19937 rng(20240115);
  const auto seeds = Seeds();
  int successes = 0, agreed = 0;
  for (int i = 0; i < 400; ++i) {
    const std::string bytes = Mutate(seeds[i % seeds.size()], rng);
    SCOPED_TRACE("case " + std::to_string(i));
    WriteFile(dir / "in.gif", bytes);
    int r = platform::ConvertFileToJpeg(dir / "in.gif", dir / "out.jpg", 3, 70, 0);
    EXPECT_TRUE(kKitResults.count(r)) << r;
    if (r == platform::kImagingSuccess) {
      ++successes;
      EXPECT_TRUE(DecodeWithLibjpeg(ReadFile(dir / "out.jpg")).ok);
      // A successful output is removed here, so that the directory check at the end of the round
      // finds only what should not be there.
      std::remove((dir / "out.jpg").c_str());
    }
    platform::LeadImageDescriptor image;
    int load = platform::LoadImage(dir / "in.gif", image, 4, 1, 0, 0);
    EXPECT_TRUE(kKitResults.count(load)) << load;
    // Where giflib reads the picture too, both read the same pixels.
    int w = 0, h = 0;
    std::vector<uint8_t> reference;
    // Pixels are compared only when both decoders accept the bytes. They may disagree on whether a
    // damaged file is readable, and that is no failure.
    if (load == platform::kImagingSuccess && DecodeWithGiflib(bytes, w, h, reference)) {
      ++agreed;
      EXPECT_EQ(image.width, w);
      EXPECT_EQ(image.height, h);
      EXPECT_TRUE(image.pixels == reference);
    }
    if (load == platform::kImagingSuccess) {
      EXPECT_EQ(platform::ResizeImage(image, 320, 240), platform::kImagingSuccess);
      int save = platform::SaveJpeg(image, dir / "out.jpg", 3, 70, 0);
      // A picture that loaded may still be refused on saving for having too few bits.
      EXPECT_TRUE(save == platform::kImagingSuccess || save == platform::kImagingTooFewBits) << save;
      std::remove((dir / "out.jpg").c_str());
    }
    ASSERT_EQ(dir.Entries(), std::vector<std::string>{"in.gif"});
  }
  // The mutations leave some pictures whole enough to convert.
  EXPECT_GT(successes, 20);
  // Without this minimum the comparison with giflib could be skipped in every round unnoticed.
  EXPECT_GT(agreed, 20);
  platform::ResetImagingKit();
}

TEST(Fuzz, Programs) {
  ScratchDir dir;
  std::mt19937 rng(77);
  const auto seeds = Seeds();
  const std::set<int> makejfifCodes{1, 255, 249, 247, 243, 241};
  const std::set<int> greyjfifCodes{1, 255, 249, 247, 246, 242, 240};
  for (int i = 0; i < 60; ++i) {
    const std::string bytes = Mutate(seeds[i % seeds.size()], rng);
    SCOPED_TRACE("case " + std::to_string(i));
    WriteFile(dir / "in.gif", bytes);
    // Programs alternate while the three seeds rotate, so every six cases pair each seed with each
    // program once.
    const bool grey = i % 2 == 1;
    RunResult r = RunProgram(grey ? GreyjfifPath() : MakejfifPath(), {dir / "in.gif", dir / "out.jpg"});
    EXPECT_EQ(r.signal, 0);
    EXPECT_TRUE((grey ? greyjfifCodes : makejfifCodes).count(r.exitCode)) << r.exitCode;
    // The output must exist exactly when the exit code is 1, so a failed run that leaves a partial
    // file is caught too.
    EXPECT_EQ(FileExists(dir / "out.jpg"), r.exitCode == 1);
    std::remove((dir / "out.jpg").c_str());
    ASSERT_EQ(dir.Entries(), std::vector<std::string>{"in.gif"});
  }
}

}  // namespace
}  // namespace convert_test
