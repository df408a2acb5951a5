// The two converters as programs: command lines, exit codes, and what is
// left on disk afterwards.
#include <gtest/gtest.h>

#include <cstdio>
#include <sys/stat.h>

#include "tests/convert/gif_maker.h"
#include "tests/convert/jpeg_probe.h"
#include "tests/convert/run_program.h"

namespace convert_test {
namespace {

class ConverterPrograms : public ::testing::Test {
 protected:
  void SetUp() override {
    ::mkdir((dir / "in").c_str(), 0700);
    ::mkdir((dir / "out").c_str(), 0700);
    std::string colour = MakeGif(ColourGif(61, 37));
    WriteFile(In("colour.gif"), colour);
    WriteFile(In("grey.gif"), MakeGif(GreyGif(30, 20)));
    GifPicture sixteen = ColourGif(16, 16);
    sixteen.palette = GreyPalette(16);
    for (auto& p : sixteen.pixels) p %= 16;
    WriteFile(In("sixteen.gif"), MakeGif(sixteen));
    WriteFile(In("empty.gif"), "");
    WriteFile(In("text.gif"), "This is not a picture.\n");
    WriteFile(In("truncated.gif"), colour.substr(0, colour.size() / 2));
    ::mkdir(In("folder.gif").c_str(), 0700);
  }

  std::string In(const std::string& name) const { return dir / ("in/" + name); }
  std::string Out(const std::string& name) const { return dir / ("out/" + name); }

  ScratchDir dir;
};

struct ExitCase {
  const char* program;     // "makejfif" or "greyjfif"
  std::vector<std::string> args;   // "in:NAME" and "out:NAME" are placed in the folders
  int exitCode;
};

TEST_F(ConverterPrograms, ExitCodesAndOutput) {
  const ExitCase cases[] = {
      {"makejfif", {}, 0},
      {"makejfif", {"in:colour.gif"}, 0},
      {"makejfif", {"in:colour.gif", "out:a.jpg"}, 1},
      {"makejfif", {"in:grey.gif", "out:a.jpg"}, 1},
      {"makejfif", {"in:colour.gif", "out:a.jpg", "extra"}, 1},
      {"makejfif", {"in:missing.gif", "out:a.jpg"}, 247},
      {"makejfif", {"in:folder.gif", "out:a.jpg"}, 247},
      {"makejfif", {"in:empty.gif", "out:a.jpg"}, 249},
      {"makejfif", {"in:text.gif", "out:a.jpg"}, 247},
      {"makejfif", {"in:truncated.gif", "out:a.jpg"}, 247},
      {"makejfif", {"in:sixteen.gif", "out:a.jpg"}, 241},
      {"makejfif", {"in:colour.gif", "out:nofolder/a.jpg"}, 243},
      {"makejfif", {"in:colour.gif", "out:"}, 243},
      {"greyjfif", {}, 0},
      {"greyjfif", {"in:colour.gif"}, 0},
      {"greyjfif", {"in:colour.gif", "out:a.jpg"}, 1},
      {"greyjfif", {"in:grey.gif", "out:a.jpg", "extra"}, 1},
      {"greyjfif", {"in:missing.gif", "out:a.jpg"}, 246},
      {"greyjfif", {"in:empty.gif", "out:a.jpg"}, 249},
      {"greyjfif", {"in:text.gif", "out:a.jpg"}, 247},
      {"greyjfif", {"in:truncated.gif", "out:a.jpg"}, 247},
      {"greyjfif", {"in:sixteen.gif", "out:a.jpg"}, 240},
      {"greyjfif", {"in:colour.gif", "out:nofolder/a.jpg"}, 242},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args;
    std::string output;
    for (const auto& a : c.args) {
      if (a.rfind("in:", 0) == 0) {
        args.push_back(In(a.substr(3)));
      } else if (a.rfind("out:", 0) == 0) {
        args.push_back(Out(a.substr(4)));
        output = args.back();
      } else {
        args.push_back(a);
      }
    }
    std::string trace = std::string(c.program);
    for (const auto& a : c.args) trace += " " + a;
    SCOPED_TRACE(trace);
    RunResult r = RunProgram(std::string(TALLOWICK_BINARY_DIR "/bin/") + c.program, args);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.exitCode, c.exitCode);
    EXPECT_EQ(r.output, "") << "the converters write no messages";
    if (c.exitCode == 1) {
      ASSERT_TRUE(FileExists(output));
      EXPECT_TRUE(DecodeWithLibjpeg(ReadFile(output)).ok);
      std::remove(output.c_str());
    }
    // Nothing else, not even a work file, is left behind.
    EXPECT_EQ(dir.Entries("out"), std::vector<std::string>{});
  }
}

// Names of any length: nothing cuts them to a fixed buffer.
TEST_F(ConverterPrograms, LongFileNames) {
  const std::string longName(150, 'p');
  ASSERT_EQ(::mkdir(Out(longName).c_str(), 0700), 0);
  WriteFile(In(longName + ".gif"), MakeGif(ColourGif(20, 10)));
  for (const std::string& program : {MakejfifPath(), GreyjfifPath()}) {
    SCOPED_TRACE(program);
    const std::string output = Out(longName + "/" + longName + ".jpg");
    ASSERT_GT(output.size(), 300u);
    RunResult r = RunProgram(program, {In(longName + ".gif"), output});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(DecodeWithLibjpeg(ReadFile(output)).ok);
    std::remove(output.c_str());
  }
}

// ZQPHOTO's command line: DOS names under the product's home folder, found
// whatever the case of the names on disk, the new file made as named.
TEST_F(ConverterPrograms, DosNames) {
  const std::string jpeg = dir / "KivoZQ/jpeg";
  ASSERT_EQ(::mkdir((dir / "KivoZQ").c_str(), 0700), 0);
  ASSERT_EQ(::mkdir(jpeg.c_str(), 0700), 0);
  ASSERT_EQ(::mkdir((dir / "KivoZQ/zqdraw").c_str(), 0700), 0);
  WriteFile(jpeg + "/zqphoto.gif", MakeGif(GreyGif(40, 30)));
  RunOptions inZqdraw;
  inZqdraw.workDir = dir / "KivoZQ/zqdraw";
  RunResult r = RunProgram(MakejfifPath(), {"\\KIVOZQ\\JPEG\\ZQPHOTO.GIF", "\\KIVOZQ\\JPEG\\PIC.JPG"}, inZqdraw);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(DecodeWithLibjpeg(ReadFile(jpeg + "/PIC.JPG")).ok);
  r = RunProgram(GreyjfifPath(), {"..\\jpeg\\zqphoto.gif", "..\\JPEG\\GREY.JPG"}, inZqdraw);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(DecodeWithLibjpeg(ReadFile(jpeg + "/GREY.JPG")).ok);
  // Nothing outside the drive's root, and no folder made on the way.
  EXPECT_EQ(RunProgram(MakejfifPath(), {"\\..\\in\\colour.gif", "\\KIVOZQ\\JPEG\\A.JPG"}, inZqdraw).exitCode, 247);
  EXPECT_EQ(RunProgram(MakejfifPath(), {"\\KIVOZQ\\JPEG\\ZQPHOTO.GIF", "\\KIVOZQ\\NEW\\A.JPG"}, inZqdraw).exitCode, 243);
  EXPECT_EQ(dir.Entries("KivoZQ/jpeg"), (std::vector<std::string>{"GREY.JPG", "PIC.JPG", "zqphoto.gif"}));
}

// A conversion that fails keeps an older file of the output's name as it
// was; one that succeeds replaces it.
TEST_F(ConverterPrograms, OlderOutputFile) {
  const std::string output = Out("old.jpg");
  WriteFile(output, "older contents");
  EXPECT_EQ(RunProgram(MakejfifPath(), {In("truncated.gif"), output}).exitCode, 247);
  EXPECT_EQ(ReadFile(output), "older contents");
  EXPECT_EQ(RunProgram(GreyjfifPath(), {In("sixteen.gif"), output}).exitCode, 240);
  EXPECT_EQ(ReadFile(output), "older contents");
  EXPECT_EQ(RunProgram(MakejfifPath(), {In("colour.gif"), output}).exitCode, 1);
  EXPECT_TRUE(DecodeWithLibjpeg(ReadFile(output)).ok);
  EXPECT_EQ(dir.Entries("out"), std::vector<std::string>{"old.jpg"});
}

// The disk filling up while the JPEG is written: libjpeg's write error
// comes back as "output not created", with no half file left.
TEST_F(ConverterPrograms, WriteFailureLeavesNoFile) {
  WriteFile(In("big.gif"), MakeGif(ColourGif(640, 480)));
  RunOptions limits;
  limits.fileSizeBytes = 200;   // not even the tables fit
  RunResult r = RunProgram(MakejfifPath(), {In("big.gif"), Out("a.jpg")}, limits);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.exitCode, 243);
  r = RunProgram(GreyjfifPath(), {In("big.gif"), Out("a.jpg")}, limits);
  EXPECT_EQ(r.exitCode, 242);
  EXPECT_EQ(dir.Entries("out"), std::vector<std::string>{});
}

// A picture too large for the memory there is: "not enough memory", not a
// crash or the runtime's heap error.
TEST_F(ConverterPrograms, OutOfMemory) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer needs more address space than the limit leaves";
#else
  GifPicture huge;
  huge.width = 8000;
  huge.height = 8000;
  huge.palette = GreyPalette();
  huge.pixels.assign(static_cast<std::size_t>(huge.width) * huge.height, 7);
  huge.interlaced = true;   // decoded whole before it is written
  WriteFile(In("huge.gif"), MakeGif(huge));
  RunOptions limits;
  limits.addressSpaceBytes = 48L << 20;   // the picture alone takes 64 MB
  RunResult r = RunProgram(MakejfifPath(), {In("huge.gif"), Out("a.jpg")}, limits);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.exitCode, 255);
  r = RunProgram(GreyjfifPath(), {In("huge.gif"), Out("a.jpg")}, limits);
  EXPECT_EQ(r.exitCode, 255);
  EXPECT_EQ(dir.Entries("out"), std::vector<std::string>{});
#endif
}

}  // namespace
}  // namespace convert_test
