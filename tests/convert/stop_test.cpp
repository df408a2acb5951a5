// A conversion told to end (SIGTERM, SIGINT, SIGHUP, SIGQUIT) stops inside
// the loop it is in, leaves nothing on disk, and the program ends with 255
// and one line saying that nothing was written.
#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>

#include "platform/imaging/imaging.h"
#include "platform/runtime/runtime.h"
#include "tests/convert/gif_maker.h"
#include "tests/convert/run_program.h"

namespace convert_test {
namespace {

using platform::ImagingWork;
using platform::LeadImageDescriptor;

constexpr int kWorks = 5;

// Counts the kit's check points of every kind and raises a signal at the
// nth one of the kind asked for (never when `at` is 0).
struct Trigger {
  ImagingWork work = ImagingWork::Reading;
  int at = 0;
  int sig = SIGTERM;
  int seen[kWorks] = {};
};
Trigger g_trigger;

void AtCheckpoint(ImagingWork work) {
  const int n = ++g_trigger.seen[static_cast<int>(work)];
  if (work == g_trigger.work && n == g_trigger.at) std::raise(g_trigger.sig);
}

enum class Road { Convert, Load, LoadResizeSave };

class StopInTheKit : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ResetImagingKit();
    platform::EnableJpegWrite();
    platform::ResetRuntime();
    platform::InstallSignalHandling();
    platform::SetImagingCheckpoint(AtCheckpoint);
    g_trigger = Trigger{};
    // 614 400 pixels: the decoder asks three times, the encoder 38.
    for (bool interlaced : {false, true}) {
      GifPicture gif = ColourGif(1024, 600);
      gif.interlaced = interlaced;
      WriteFile(dir / (interlaced ? "inter.gif" : "plain.gif"), MakeGif(gif));
    }
  }
  void TearDown() override {
    platform::SetImagingCheckpoint(nullptr);
    platform::ResetImagingKit();
    platform::ResetRuntime();
    for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) std::signal(sig, SIG_DFL);
  }

  int Run(Road road, const std::string& in) {
    const std::string out = dir / "out.jpg";
    if (road == Road::Convert) return platform::ConvertFileToJpeg(in, out, 3, 70, 0);
    LeadImageDescriptor image;
    int r = platform::LoadImage(in, image, 4, 1, 0, 0);
    if (road == Road::LoadResizeSave && r == platform::kImagingSuccess) {
      r = platform::ResizeImage(image, 320, 240);
      if (r == platform::kImagingSuccess) r = platform::SaveJpeg(image, out, 3, 70, 0);
    }
    return r;
  }

  ScratchDir dir;
};

TEST_F(StopInTheKit, EveryLoopAsksAsItGoes) {
  ASSERT_EQ(Run(Road::Convert, dir / "plain.gif"), platform::kImagingSuccess);
  EXPECT_GE(g_trigger.seen[static_cast<int>(ImagingWork::Reading)], 1);
  EXPECT_GE(g_trigger.seen[static_cast<int>(ImagingWork::Decoding)], 3);
  EXPECT_GE(g_trigger.seen[static_cast<int>(ImagingWork::Encoding)], 600 / 16);
  EXPECT_EQ(g_trigger.seen[static_cast<int>(ImagingWork::Finishing)], 1);
  EXPECT_FALSE(platform::SignalPending());
}

TEST_F(StopInTheKit, ASignalStopsTheLoopItComesInAndNothingIsWritten) {
  struct Case {
    const char* name;
    Road road;
    const char* input;
    ImagingWork work;
    int at;
    int sig;
  };
  const Case cases[] = {
      {"reading", Road::Convert, "plain.gif", ImagingWork::Reading, 1, SIGQUIT},
      {"decoding", Road::Convert, "plain.gif", ImagingWork::Decoding, 2, SIGTERM},
      {"encoding", Road::Convert, "plain.gif", ImagingWork::Encoding, 5, SIGINT},
      {"the finished file not yet named", Road::Convert, "plain.gif", ImagingWork::Finishing, 1, SIGHUP},
      // Three check points in the decoder, then the copy into row order.
      {"an interlaced picture's rows", Road::Load, "inter.gif", ImagingWork::Decoding, 5, SIGTERM},
      {"resizing", Road::LoadResizeSave, "plain.gif", ImagingWork::Resizing, 1, SIGINT},
      {"saving", Road::LoadResizeSave, "plain.gif", ImagingWork::Encoding, 3, SIGHUP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_trigger = Trigger{c.work, c.at, c.sig, {}};
    EXPECT_EQ(Run(c.road, dir / c.input), platform::kImagingStopped);
    EXPECT_EQ(g_trigger.seen[static_cast<int>(c.work)], c.at) << "not stopped at the first check after the signal";
    // Nothing of the later work began.
    for (int w = static_cast<int>(c.work) + 1; w < kWorks; ++w) EXPECT_EQ(g_trigger.seen[w], 0) << w;
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"inter.gif", "plain.gif"})) << "a file was left";
    EXPECT_TRUE(platform::SignalPending()) << "the program is still to end";
    platform::ResetRuntime();
  }
}

// The programs: a signal that came before they could take it (blocked and
// pending at their start) ends them at their first check, as one in any
// later loop does (above).
TEST(StopTheConverters, ASignalEndsThemWith255AndNothingWritten) {
  ScratchDir dir;
  WriteFile(dir / "in.gif", MakeGif(ColourGif(640, 480)));
  ::mkdir((dir / "out").c_str(), 0700);
  const struct {
    std::string program;
    int sig;
  } cases[] = {{MakejfifPath(), SIGTERM}, {MakejfifPath(), SIGINT}, {GreyjfifPath(), SIGHUP}, {GreyjfifPath(), SIGQUIT}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program + " " + std::to_string(c.sig));
    RunOptions options;
    options.pendingAtStart = c.sig;
    const RunResult r = RunProgram(c.program, {dir / "in.gif", dir / "out/a.jpg"}, options);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.exitCode, 255);
    const std::string name = c.program.substr(c.program.rfind('/') + 1);
    EXPECT_EQ(r.errors, name + ": " + (dir / "out/a.jpg") + ": not written: the program was told to stop\n");
    EXPECT_EQ(dir.Entries("out"), std::vector<std::string>{});
  }
}

// As an operator meets it: SIGTERM while a large JPEG is being written (its
// work file is there).
TEST(StopTheConverters, SigtermWhileTheJpegIsWritten) {
  ScratchDir dir;
  WriteFile(dir / "in.gif", MakeGif(ColourGif(8000, 6000)));
  ::mkdir((dir / "out").c_str(), 0700);
  RunOptions options;
  options.stopSignal = SIGTERM;
  options.stopWhen = [&](pid_t) {
    for (const std::string& name : dir.Entries("out"))
      if (name.rfind(".jpeg-", 0) == 0) return true;
    return false;
  };
  const RunResult r = RunProgram(MakejfifPath(), {dir / "in.gif", dir / "out/a.jpg"}, options);
  ASSERT_TRUE(r.stopSent) << "the conversion ended before its work file was seen: exit " << r.exitCode;
  EXPECT_EQ(r.exitCode, 255);
  EXPECT_EQ(r.errors, "makejfif: " + (dir / "out/a.jpg") + ": not written: the program was told to stop\n");
  EXPECT_EQ(dir.Entries("out"), std::vector<std::string>{});
}

}  // namespace
}  // namespace convert_test
