// The converters' mains in this process: their tones and GREYJFIF's grey.
#include <gtest/gtest.h>

#include "convert/converters.h"
#include "platform/console/speaker.h"
#include "platform/imaging/imaging.h"
#include "platform/runtime/clock.h"
#include "tests/convert/gif_maker.h"
#include "tests/convert/jpeg_probe.h"
#include "tests/convert/run_program.h"

namespace convert_test {
namespace {

// The mains run inside the test process, so the kit, the clock and the speaker log are shared
// state. Each test starts with them reset and with a small colour GIF in its own directory.
class ConverterMains : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ResetImagingKit();
    platform::UseVirtualClock(platform::LocalDateTime{2024, 1, 15, 1, 10, 0, 0, 0, 36000000000LL});
    platform::ClearSpeakerLog();
    WriteFile(dir / "in.gif", MakeGif(ColourGif(16, 16)));
  }
  void TearDown() override {
    platform::UseRealClock();
    platform::ResetImagingKit();
  }

  // Reduces each logged tone to its pitch and length, so that whole logs can be compared with ==.
  std::vector<std::pair<int, int>> Tones() const {
    std::vector<std::pair<int, int>> t;
    for (const auto& tone : platform::SpeakerLog()) t.emplace_back(tone.hz, tone.ms);
    return t;
  }

  ScratchDir dir;
};

const std::vector<std::pair<int, int>> kOneBeep{{300, 30}};

TEST_F(ConverterMains, TooFewNamesBeepAndGiveZero) {
  for (auto main : {convert::JpegConverterMain, convert::GreyJpegMain}) {
    // The log keeps growing until it is cleared, so it is emptied before each call that is judged
    // alone.
    platform::ClearSpeakerLog();
    EXPECT_EQ(main({dir / "in.gif"}), 0);
    EXPECT_EQ(Tones(), kOneBeep);
    platform::ClearSpeakerLog();
    EXPECT_EQ(main({}), 0);
    EXPECT_EQ(Tones(), kOneBeep);
  }
  // Neither main may leave a file behind when a name is missing.
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"in.gif"});
}

TEST_F(ConverterMains, MakejfifBeepsWhateverTheResult) {
  EXPECT_EQ(convert::JpegConverterMain({dir / "in.gif", dir / "out.jpg"}), 1);
  EXPECT_EQ(Tones(), kOneBeep);
  platform::ClearSpeakerLog();
  EXPECT_EQ(convert::JpegConverterMain({dir / "none.gif", dir / "out2.jpg"}), 247);
  EXPECT_EQ(Tones(), kOneBeep);
}

TEST_F(ConverterMains, GreyjfifIsSilentOnceItRuns) {
  EXPECT_EQ(convert::GreyJpegMain({dir / "in.gif", dir / "out.jpg"}), 1);
  EXPECT_EQ(convert::GreyJpegMain({dir / "none.gif", dir / "out2.jpg"}), 246);
  // The log was not cleared between the two calls, so this covers the successful run and the
  // failed one.
  EXPECT_TRUE(Tones().empty());
  EXPECT_FALSE(FileExists(dir / "out2.jpg"));
}

TEST(GreyValue, WeightsInIntegers) {
  // The expected values fit weights of 30, 59 and 11 over 100, truncated: 255 * 30 / 100 is 76.5
  // and gives 76. The weights add up to 100, which keeps equal channels unchanged.
  EXPECT_EQ(convert::GreyValue(255, 0, 0), 76);
  EXPECT_EQ(convert::GreyValue(0, 255, 0), 150);
  EXPECT_EQ(convert::GreyValue(0, 0, 255), 28);
  EXPECT_EQ(convert::GreyValue(10, 20, 30), 18);   // 1810 / 100, truncated
  // Floating point gives 199 for (200, 200, 200); a grey entry must keep
  // its value.
  for (int v = 0; v < 256; ++v) EXPECT_EQ(convert::GreyValue(v, v, v), v) << v;
}

}  // namespace
}  // namespace convert_test
