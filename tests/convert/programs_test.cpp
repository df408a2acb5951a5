// The two converters as programs: command lines, exit codes, and what is
// left on disk afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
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
  const char* names;       // the file the failure's line names: "in", "out" or "" (none)
  const char* reason;      // and a part of its reason
};

TEST_F(ConverterPrograms, ExitCodesAndOutput) {
  const ExitCase cases[] = {
      {"makejfif", {}, 0, "", "two file names are needed"},
      {"makejfif", {"in:colour.gif"}, 0, "", "two file names are needed"},
      {"makejfif", {"in:colour.gif", "out:a.jpg"}, 1, "", ""},
      {"makejfif", {"in:grey.gif", "out:a.jpg"}, 1, "", ""},
      {"makejfif", {"in:colour.gif", "out:a.jpg", "extra"}, 1, "", ""},
      {"makejfif", {"in:missing.gif", "out:a.jpg"}, 247, "in", "cannot be opened: No such file"},
      {"makejfif", {"in:folder.gif", "out:a.jpg"}, 247, "in", "it is a folder"},
      {"makejfif", {"in:empty.gif", "out:a.jpg"}, 249, "in", "is empty"},
      {"makejfif", {"in:text.gif", "out:a.jpg"}, 247, "in", "is not a GIF file"},
      {"makejfif", {"in:truncated.gif", "out:a.jpg"}, 247, "in", "cut short"},
      {"makejfif", {"in:sixteen.gif", "out:a.jpg"}, 241, "in", "colour table of 16 entries"},
      {"makejfif", {"in:colour.gif", "out:nofolder/a.jpg"}, 243, "out", "its folder does not exist"},
      {"makejfif", {"in:colour.gif", "out:"}, 243, "out", "cannot be created"},
      {"greyjfif", {}, 0, "", "two file names are needed"},
      {"greyjfif", {"in:colour.gif"}, 0, "", "two file names are needed"},
      {"greyjfif", {"in:colour.gif", "out:a.jpg"}, 1, "", ""},
      {"greyjfif", {"in:grey.gif", "out:a.jpg", "extra"}, 1, "", ""},
      {"greyjfif", {"in:missing.gif", "out:a.jpg"}, 246, "in", "cannot be opened: No such file"},
      {"greyjfif", {"in:empty.gif", "out:a.jpg"}, 249, "in", "is empty"},
      {"greyjfif", {"in:text.gif", "out:a.jpg"}, 247, "in", "is not a GIF file"},
      {"greyjfif", {"in:truncated.gif", "out:a.jpg"}, 247, "in", "cut short"},
      {"greyjfif", {"in:sixteen.gif", "out:a.jpg"}, 240, "out", "colour table of 16 entries"},
      {"greyjfif", {"in:colour.gif", "out:nofolder/a.jpg"}, 242, "out", "its folder does not exist"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args;
    std::string input, output;
    for (const auto& a : c.args) {
      if (a.rfind("in:", 0) == 0) {
        args.push_back(In(a.substr(3)));
        input = args.back();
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
    if (c.exitCode == 1) {
      EXPECT_EQ(r.output, "") << "a conversion that works says nothing";
      ASSERT_TRUE(FileExists(output));
      EXPECT_TRUE(DecodeWithLibjpeg(ReadFile(output)).ok);
      std::remove(output.c_str());
    } else {
      // One line on standard error: the program, the file, the reason.
      const std::string named = std::string(c.names) == "in" ? input : std::string(c.names) == "out" ? output : "";
      const std::string head = std::string(c.program) + ": " + (named.empty() ? "" : named + ": ");
      EXPECT_EQ(r.errors.rfind(head, 0), 0u) << r.errors;
      EXPECT_NE(r.errors.find(c.reason), std::string::npos) << r.errors;
      EXPECT_EQ(std::count(r.errors.begin(), r.errors.end(), '\n'), 1) << r.errors;
      EXPECT_EQ(r.errors.back(), '\n');
      EXPECT_EQ(r.output, r.errors) << "nothing on standard output";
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
  r = RunProgram(MakejfifPath(), {"C:\\KIVOZQ\\JPEG\\ZQPHOTO.GIF", "c:\\kivozq\\jpeg\\DRIVE.JPG"}, inZqdraw);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(DecodeWithLibjpeg(ReadFile(jpeg + "/DRIVE.JPG")).ok);
  std::remove((jpeg + "/DRIVE.JPG").c_str());
  EXPECT_TRUE(DecodeWithLibjpeg(ReadFile(jpeg + "/PIC.JPG")).ok);
  r = RunProgram(GreyjfifPath(), {"..\\jpeg\\zqphoto.gif", "..\\JPEG\\GREY.JPG"}, inZqdraw);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(DecodeWithLibjpeg(ReadFile(jpeg + "/GREY.JPG")).ok);
  // Nothing outside the drive's root, and no folder made on the way.
  r = RunProgram(MakejfifPath(), {"\\..\\in\\colour.gif", "\\KIVOZQ\\JPEG\\A.JPG"}, inZqdraw);
  EXPECT_EQ(r.exitCode, 247);
  EXPECT_EQ(r.errors, "makejfif: \\..\\in\\colour.gif: cannot be opened: path not found\n");
  EXPECT_EQ(RunProgram(MakejfifPath(), {"\\KIVOZQ\\JPEG\\ZQPHOTO.GIF", "\\KIVOZQ\\NEW\\A.JPG"}, inZqdraw).exitCode, 243);
  EXPECT_EQ(dir.Entries("KivoZQ/jpeg"), (std::vector<std::string>{"GREY.JPG", "PIC.JPG", "zqphoto.gif"}));
}

// A variable of this process, set for the length of a test.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* v = std::getenv(name)) saved_ = v;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (saved_) ::setenv(name_, saved_->c_str(), 1);
    else ::unsetenv(name_);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> saved_;
};

// A drive mapping in the tests' own environment (here drive C on a folder
// without the product's home folder, as an earlier test may leave it) does
// not reach the programs: they map their drives from their own folder.
TEST_F(ConverterPrograms, TheTestsDriveMappingDoesNotReachThePrograms) {
  ASSERT_EQ(::mkdir((dir / "KIVOZQ").c_str(), 0700), 0);
  ASSERT_EQ(::mkdir((dir / "KIVOZQ/JPEG").c_str(), 0700), 0);
  ASSERT_EQ(::mkdir((dir / "KIVOZQ/ZQDRAW").c_str(), 0700), 0);
  WriteFile(dir / "KIVOZQ/JPEG/ZQPHOTO.GIF", MakeGif(GreyGif(40, 30)));
  RunOptions inZqdraw;
  inZqdraw.workDir = dir / "KIVOZQ/ZQDRAW";
  const ScopedEnv drive("KIVO_DRIVE_C", dir / "in");
  for (const std::string& entry : CleanEnvironment()) EXPECT_NE(entry.rfind("KIVO_", 0), 0u) << entry;
  const RunResult r = RunProgram(MakejfifPath(), {"\\KIVOZQ\\JPEG\\ZQPHOTO.GIF", "\\KIVOZQ\\JPEG\\PIC.JPG"}, inZqdraw);
  EXPECT_EQ(r.exitCode, 1) << r.errors;
  EXPECT_TRUE(DecodeWithLibjpeg(ReadFile(dir / "KIVOZQ/JPEG/PIC.JPG")).ok);
}

// Names typed in a Linux shell mean what the shell's user means: from the
// current folder, ".." and all, whatever the drive mapping's root (here
// the current folder itself, so "../a.gif" lies outside it); exact names,
// as the shell has them.  DOS names go through the drive mapping (above).
TEST_F(ConverterPrograms, LinuxNamesFromTheCurrentFolder) {
  ASSERT_EQ(::mkdir((dir / "sub").c_str(), 0700), 0);
  ASSERT_EQ(::mkdir((dir / "sub/pics").c_str(), 0700), 0);
  WriteFile(dir / "a.gif", MakeGif(ColourGif(20, 10)));
  WriteFile(dir / "sub/pics/b.gif", MakeGif(GreyGif(20, 10)));
  RunOptions inSub;
  inSub.workDir = dir / "sub";
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    const char* made;   // what the output is, from the scratch folder
  };
  const Case cases[] = {
      {{"../a.gif", "o.jpg"}, 1, "sub/o.jpg"},
      {{"../a.gif", "../o.jpg"}, 1, "o.jpg"},
      {{"pics/b.gif", "./pics/o.jpg"}, 1, "sub/pics/o.jpg"},
      {{"pics/../../a.gif", "pics/o.jpg"}, 1, "sub/pics/o.jpg"},
      {{"../../missing/a.gif", "o.jpg"}, 247, ""},
      {{"pics/B.GIF", "o.jpg"}, 247, ""},
      {{"../a.gif", "../nofolder/o.jpg"}, 243, ""},
  };
  for (const std::string& program : {MakejfifPath(), GreyjfifPath()}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(program + " " + c.args[0] + " " + c.args[1]);
      RunResult r = RunProgram(program, c.args, inSub);
      const bool grey = program == GreyjfifPath();
      EXPECT_EQ(r.exitCode, grey && c.exitCode != 1 ? c.exitCode - 1 : c.exitCode);
      if (c.exitCode == 1) {
        EXPECT_EQ(r.output, "");
        EXPECT_TRUE(DecodeWithLibjpeg(ReadFile(dir / c.made)).ok);
        std::remove((dir / c.made).c_str());
      } else {
        // The name as it was typed, in the one line.
        const std::string& named = c.exitCode == 243 ? c.args[1] : c.args[0];
        EXPECT_NE(r.errors.find(": " + named + ": "), std::string::npos) << r.errors;
      }
    }
  }
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"a.gif", "in", "out", "sub"}));
  EXPECT_EQ(dir.Entries("sub"), std::vector<std::string>{"pics"});
  EXPECT_EQ(dir.Entries("sub/pics"), std::vector<std::string>{"b.gif"});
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

// A GIF whose picture declares a size and carries as much (meaningless)
// data as that size could need, in whole sub-blocks, so that only its size
// can refuse it.
std::string DeclaredGif(int width, int height) {
  const uint64_t dataBytes = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) / 16384 + 1;
  const uint64_t blocks = (dataBytes + 254) / 255;
  return GifAround(width, height, std::string(blocks * 255, '\x55'));
}

// A baseline JPEG holds at most 65500 x 65500 pixels: a larger GIF is
// refused by its size before anything is decoded (4.2 GB for this one), as
// a picture the converter cannot read into a JPEG picture.
TEST_F(ConverterPrograms, APictureLargerThanAJpegIsRefusedBeforeItIsDecoded) {
  WriteFile(In("huge.gif"), DeclaredGif(65535, 65535));
  RunResult r = RunProgram(MakejfifPath(), {In("huge.gif"), Out("a.jpg")});
  EXPECT_EQ(r.exitCode, 247);
  EXPECT_EQ(r.errors, "makejfif: " + In("huge.gif") +
                          ": holds a 65535 x 65535 picture; a JPEG picture can be at most 65500 x 65500\n");
  EXPECT_EQ(dir.Entries("out"), std::vector<std::string>{});
}

// A picture that needs more memory than the machine gives is refused with
// 255 before its memory is taken, saying how much it needs.
TEST_F(ConverterPrograms, APictureLargerThanTheMemoryIsRefusedBeforeItTakesIt) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer needs more address space than the limit leaves";
#else
  WriteFile(In("large.gif"), DeclaredGif(30000, 30000));
  RunOptions limits;
  limits.addressSpaceBytes = 512L << 20;   // the picture alone takes 900 MB
  for (const std::string& program : {MakejfifPath(), GreyjfifPath()}) {
    SCOPED_TRACE(program);
    RunResult r = RunProgram(program, {In("large.gif"), Out("a.jpg")}, limits);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.exitCode, 255);
    EXPECT_NE(r.errors.find(In("large.gif") + ": holds a 30000 x 30000 picture, which needs 8"), std::string::npos)
        << r.errors;
    EXPECT_NE(r.errors.find(" MB are available\n"), std::string::npos) << r.errors;
  }
  EXPECT_EQ(dir.Entries("out"), std::vector<std::string>{});
#endif
}

}  // namespace
}  // namespace convert_test
