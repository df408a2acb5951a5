/*
 * Checks the text UI's file helpers (copy, size, date, folder test and the untyped swap file)
 * against real files in a folder mapped as drive C. Tests prepare and inspect files through host
 * paths while the code under test gets DOS paths, so drive mapping and letter case are exercised
 * too. Injected faults make a chosen create, read, write or allocation fail, and the scripted
 * host's log shows how often the copy gave up its time slice. Faults, host and runtime state are
 * shared by the process, so the fixture resets them around each test.
 */
#include "textui/file_utils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "platform/dos/env.h"
#include "platform/dos/file.h"
#include "platform/dos/path.h"
#include "platform/pc/scripted_host.h"
#include "platform/runtime/heap.h"
#include "platform/runtime/runtime.h"
#include "services/system/multitasker.h"
#include "services/system/support.h"

namespace {

namespace fs = std::filesystem;
using platform::fault::Op;

// A drive C of its own under the temporary folder, and a scripted host so
// that every time-slice release is seen.
class FileUtilsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    // Two random numbers in the name keep test processes running side by side out of each other's
    // folder.
    root_ = fs::temp_directory_path() / ("tallowick-fileutils-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(root_);
    platform::SetEnv("KIVO_DRIVE", "C");
    platform::SetEnv("KIVO_DRIVE_C", root_.string());
    ASSERT_EQ(platform::InitDrives(), 0);
    platform::fault::Reset();
    platform::SetInterruptHost(&host_);
    services::DetectMultitasker();
    // Cleared after detection, so that calls detection may have made to the host are not counted
    // as the copy's.
    host_.ClearLog();
  }
  void TearDown() override {
    platform::fault::Reset();
    platform::FailNthAllocation(0);
    // The platform was given a pointer to host_, so it must let go before the fixture is
    // destroyed. Detection then runs again so its result no longer rests on the scripted host.
    platform::SetInterruptHost(nullptr);
    services::DetectMultitasker();
    platform::ResetRuntime();
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  fs::path Host(const std::string& rel) const { return root_ / rel; }
  void Put(const std::string& rel, const std::string& bytes) {
    // The stream is a temporary, closed at the end of the statement, so the bytes are in the file
    // before the code under test opens it.
    std::ofstream(Host(rel), std::ios::binary) << bytes;
  }
  // A missing file also reads as "", so a test expecting empty content has to check that the file
  // exists as well.
  std::string Get(const std::string& rel) const {
    std::ifstream in(Host(rel), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The i / 251 term breaks the 256-byte cycle of i * 7, so repeated or misplaced blocks show up:
  // byte 0 is 0, byte 256 is 1 and byte 16000, the first of the second block, is 191.
  static std::string Pattern(std::size_t n) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return s;
  }
  int Releases() const {
    int n = 0;
    // The comparison adds 1 for a call numbered 0x28 and 0 for others.
    for (const auto& c : host_.Calls()) n += c.number == 0x28;
    return n;
  }
  // A run-time error from CopyFile: its code, or -1 when none came.
  int CopyRunError(const std::string& from, const std::string& to) {
    try {
      // The returned code is dropped on purpose: an error that CopyFile merely returns gives -1
      // here, so only a halt yields a code.
      textui::CopyFile(from, to);
    } catch (const platform::ProgramHalt& h) {
      return platform::RuntimeState().ErrorCode;
    }
    return -1;
  }

  fs::path root_;
  platform::ScriptedInterruptHost host_;
};

// Blocks of 16000 bytes, the time slice given back before every read and
// every write: a file of exactly one block reads it, writes it, reads 0.
TEST_F(FileUtilsTest, CopiesInBlocksGivingUpTheTimeSlice) {
  // The expected count is two per pass, including the last pass that finds no more data: 40000
  // bytes are three blocks, so (3 + 1) * 2 = 8, and an empty file still gives 2.
  struct Case {
    std::size_t size;
    int releases;
  } cases[] = {{0, 2}, {1, 4}, {15999, 4}, {16000, 4}, {16001, 6}, {40000, 8}, {48000, 8}, {48001, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    std::string data = Pattern(c.size);
    Put("SRC.DAT", data);
    host_.ClearLog();
    EXPECT_EQ(textui::CopyFile("C:\\SRC.DAT", "C:\\DST.DAT"), 0);
    EXPECT_EQ(Releases(), c.releases);
    // Needed for the empty case, where comparing content alone would pass with no target at all.
    ASSERT_TRUE(fs::exists(Host("DST.DAT")));
    EXPECT_EQ(Get("DST.DAT"), data);
  }
}

TEST_F(FileUtilsTest, CopyReplacesALongerTarget) {
  Put("SRC.DAT", "short");
  // If the target were not truncated, 49995 old bytes would follow the five new ones.
  Put("DST.DAT", Pattern(50000));
  EXPECT_EQ(textui::CopyFile("\\SRC.DAT", "\\dst.dat"), 0);
  EXPECT_EQ(Get("DST.DAT"), "short");
  EXPECT_EQ(Get("SRC.DAT"), "short");
}

TEST_F(FileUtilsTest, MissingSourceLeavesTheTargetAlone) {
  Put("DST.DAT", "keep me");
  EXPECT_EQ(textui::CopyFile("\\NONE.DAT", "\\DST.DAT"), platform::kDosFileNotFound);
  EXPECT_EQ(Get("DST.DAT"), "keep me");
  // With no target beforehand, a failed copy must not leave a new empty one either.
  EXPECT_EQ(textui::CopyFile("\\NONE.DAT", "\\NEW.DAT"), platform::kDosFileNotFound);
  EXPECT_FALSE(fs::exists(Host("NEW.DAT")));
  // Folders are no files to copy from or onto.
  fs::create_directory(Host("DIR"));
  EXPECT_EQ(textui::CopyFile("\\DIR", "\\NEW.DAT"), platform::kDosAccessDenied);
  EXPECT_FALSE(fs::exists(Host("NEW.DAT")));
  EXPECT_EQ(textui::CopyFile("\\DST.DAT", "\\DIR"), platform::kDosAccessDenied);
  EXPECT_TRUE(fs::is_directory(Host("DIR")));
}

// The old copy truncated its target first, destroying a file copied onto
// itself under any other spelling.
TEST_F(FileUtilsTest, CopyOntoItselfIsRefused) {
  const std::string data = Pattern(20000);
  Put("DATA.DAT", data);
  fs::create_directory(Host("SUB"));
  // A hard link is a second name for the same file that no path clean-up can reveal, so the
  // refusal has to rest on the identity of the files, not on their names.
  fs::create_hard_link(Host("DATA.DAT"), Host("SUB/LINK.DAT"));
  fs::create_symlink("../DATA.DAT", Host("SUB/SYM.DAT"));
  for (const char* other : {"C:\\DATA.DAT", "c:\\data.dat", "\\Data.Dat", "\\SUB\\..\\DATA.DAT",
                            "C:/DATA.DAT", "\\SUB\\LINK.DAT", "\\SUB\\SYM.DAT"}) {
    SCOPED_TRACE(other);
    EXPECT_EQ(textui::CopyFile("C:\\DATA.DAT", other), platform::kDosAccessDenied);
    // The other spelling is tried as source too; the content check after both calls shows that
    // neither emptied the file.
    EXPECT_EQ(textui::CopyFile(other, "C:\\DATA.DAT"), platform::kDosAccessDenied);
    EXPECT_EQ(Get("DATA.DAT"), data);
  }
}

TEST_F(FileUtilsTest, TargetThatCannotBeCreated) {
  Put("SRC.DAT", "abc");
  EXPECT_EQ(textui::CopyFile("\\SRC.DAT", "\\NOFOLDER\\DST.DAT"), platform::kDosPathNotFound);
  Put("DST.DAT", "old");
  // Creating is the step that would empty an existing target, so when it fails the old content
  // must still be there.
  platform::fault::FailNth(Op::Create, 1, platform::kDosAccessDenied);
  EXPECT_EQ(textui::CopyFile("\\SRC.DAT", "\\DST.DAT"), platform::kDosAccessDenied);
  EXPECT_EQ(Get("DST.DAT"), "old");
}

TEST_F(FileUtilsTest, DiskFullRemovesThePartialTarget) {
  Put("SRC.DAT", Pattern(40000));
  // The 40000 bytes go out as 16000, 16000 and 8000, so the second write fails with one block
  // already in the target. A full disk comes back as a return value, unlike the write errors in
  // the next test.
  platform::fault::FailNth(Op::Write, 2, platform::kDosDiskFull);
  EXPECT_EQ(textui::CopyFile("\\SRC.DAT", "\\DST.DAT"), platform::kDosDiskFull);
  EXPECT_FALSE(fs::exists(Host("DST.DAT")));
  EXPECT_EQ(Get("SRC.DAT"), Pattern(40000));
}

TEST_F(FileUtilsTest, ReadOrWriteFailureIsARunErrorWithoutAPartialTarget) {
  // The first read fails before any data is written, the second after one block. The differing
  // code in the last case shows that the error raised is the one that occurred, not a fixed one.
  struct Case {
    Op op;
    int n;
    int error;
  } cases[] = {{Op::Read, 1, platform::kDosAccessDenied}, {Op::Read, 2, platform::kDosAccessDenied},
               {Op::Write, 1, platform::kDosAccessDenied}, {Op::Write, 2, platform::kDosInvalidHandle}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    Put("SRC.DAT", Pattern(40000));
    platform::fault::Reset();
    platform::fault::FailNth(c.op, c.n, c.error);
    EXPECT_EQ(CopyRunError("\\SRC.DAT", "\\DST.DAT"), c.error);
    EXPECT_FALSE(fs::exists(Host("DST.DAT")));
    // Drops the error the halt left behind, so the next case starts clean.
    platform::ResetRuntime();
  }
}

TEST_F(FileUtilsTest, NoMemoryForTheBufferLeavesTheTargetAlone) {
  services::SupportUnitInit();
  Put("SRC.DAT", "abc");
  Put("DST.DAT", "old");
  // The old target surviving shows that the buffer is obtained before the target is created; the
  // other order would empty it first.
  platform::FailNthAllocation(1);
  EXPECT_EQ(textui::CopyFile("\\SRC.DAT", "\\DST.DAT"), platform::kDosNotEnoughMemory);
  EXPECT_EQ(Get("DST.DAT"), "old");
  platform::HeapState().HeapError = nullptr;
}

TEST_F(FileUtilsTest, FileSizeOf) {
  Put("EMPTY.DAT", "");
  Put("SOME.DAT", Pattern(12345));
  // B.TXT is made first and holds two bytes to A.TXT's one, so a wildcard answer of 2 would mean
  // the wrong file was taken.
  Put("B.TXT", "bb");
  Put("A.TXT", "a");
  fs::create_directory(Host("FOLDER"));
  // Zero stands for missing, empty and folder alike, so a caller cannot tell these apart by size.
  EXPECT_EQ(textui::FileSizeOf("\\MISSING.DAT"), 0);
  EXPECT_EQ(textui::FileSizeOf("\\EMPTY.DAT"), 0);
  EXPECT_EQ(textui::FileSizeOf("\\SOME.DAT"), 12345);
  EXPECT_EQ(textui::FileSizeOf("c:\\some.dat"), 12345);
  EXPECT_EQ(textui::FileSizeOf("\\FOLDER"), 0);
  EXPECT_EQ(textui::FileSizeOf("\\*.TXT"), 1);  // the first match: A.TXT
  EXPECT_EQ(textui::FileSizeOf("\\NOFOLDER\\X.DAT"), 0);
  EXPECT_EQ(textui::FileSizeOf(""), 0);
}

TEST_F(FileUtilsTest, FileSizeOfAHugeFileSaturates) {
  Put("HUGE.DAT", "");
  std::error_code ec;
  // Cut to 32 bits, this size would come out as 705032704, a believable but wrong answer; hence
  // the limit of INT32_MAX.
  fs::resize_file(Host("HUGE.DAT"), 5'000'000'000ull, ec);  // sparse
  if (ec) GTEST_SKIP() << "no sparse files here";
  EXPECT_EQ(textui::FileSizeOf("\\HUGE.DAT"), INT32_MAX);
}

TEST_F(FileUtilsTest, FileDateOf) {
  // The value is (year - 1900) * 10000 + month * 100 + day. From 2000 on it gains a digit, 1000101
  // for 1 January 2000, so later dates still compare greater.
  struct Case {
    int year, month, day;
    int32_t value;
  } cases[] = {{1994, 12, 31, 941231}, {1980, 1, 1, 800101}, {1999, 6, 5, 990605},
               {2000, 1, 1, 1000101}, {2024, 2, 29, 1240229}};
  Put("F.DAT", "x");
  for (const Case& c : cases) {
    ASSERT_EQ(platform::SetFileTime("\\F.DAT", platform::PackDosDateTime(c.year, c.month, c.day, 12, 30, 0)), 0);
    EXPECT_EQ(textui::FileDateOf("\\F.DAT"), c.value) << c.year;
  }
  EXPECT_EQ(textui::FileDateOf("\\MISSING.DAT"), 0);
}

TEST_F(FileUtilsTest, DirExists) {
  fs::create_directories(Host("FULL/INNER"));
  Put("FULL/X.DAT", "x");
  fs::create_directory(Host("EMPTY"));
  Put("FILE.DAT", "f");
  // A trailing backslash makes no difference to the answer; files and a drive that is not mapped
  // count as no folder.
  struct Case {
    const char* dir;
    bool exists;
  } cases[] = {{"\\FULL", true},   {"\\FULL\\", true},  {"C:\\FULL", true}, {"\\full\\inner", true},
               {"\\EMPTY", true},  {"\\EMPTY\\", true}, {"", true},         {"\\", true},
               {"C:\\", true},     {"\\NONE", false},   {"\\NONE\\", false}, {"\\FILE.DAT", false},
               {"\\FULL\\X.DAT", false}, {"Q:\\", false}};
  for (const Case& c : cases) EXPECT_EQ(textui::DirExists(c.dir), c.exists) << '"' << c.dir << '"';
}

// DOS found no entry in an empty root; the root exists all the same.
TEST_F(FileUtilsTest, DirExistsOfAnEmptyRoot) {
  EXPECT_TRUE(textui::DirExists(""));
  EXPECT_TRUE(textui::DirExists("C:"));
}

TEST_F(FileUtilsTest, ByteFileRoundTrip) {
  textui::UntypedFile f;
  ASSERT_TRUE(textui::CreateUntypedFile(f, "\\SWAP.$$$"));
  const std::string a = "0123456789";
  textui::WriteUntypedBlock(f, a.data(), static_cast<uint16_t>(a.size()));
  // Overwrites "34" in place, and the file stays ten bytes long. The 16-byte read below therefore
  // fills ten and leaves six '#'.
  textui::SeekFile(f, 3);
  textui::WriteUntypedBlock(f, "xy", 2);
  textui::SeekFile(f, 0);
  char buf[16];
  std::fill(std::begin(buf), std::end(buf), '#');
  textui::ReadUntypedBlock(f, buf, 16);  // short read: the rest stays
  EXPECT_EQ(std::string(buf, 16), "012xy56789######");
  textui::SeekFile(f, 100);
  textui::ReadUntypedBlock(f, buf, 4);  // past the end: nothing read
  EXPECT_EQ(std::string(buf, 4), "012x");
  textui::SeekFile(f, -1);  // swallowed
  textui::CloseAndErase(f);
  EXPECT_FALSE(fs::exists(Host("SWAP.$$$")));
  EXPECT_FALSE(f.file.IsOpen());
}

TEST_F(FileUtilsTest, ByteFileFailuresAreSwallowed) {
  textui::UntypedFile f;
  platform::fault::FailNth(Op::Create, 1, platform::kDosAccessDenied);
  EXPECT_FALSE(textui::CreateUntypedFile(f, "\\SWAP.$$$"));
  EXPECT_FALSE(textui::CreateUntypedFile(f, "\\NOFOLDER\\SWAP.$$$"));
  // Operations on a file that is not open do nothing.
  char buf[4] = {'a', 'b', 'c', 'd'};
  textui::WriteUntypedBlock(f, buf, 4);
  textui::ReadUntypedBlock(f, buf, 4);
  textui::SeekFile(f, 10);
  EXPECT_EQ(std::string(buf, 4), "abcd");

  ASSERT_TRUE(textui::CreateUntypedFile(f, "\\SWAP.$$$"));
  platform::fault::FailNth(Op::Write, 1, platform::kDosDiskFull);
  // The failed write stores nothing and does not move the position, so "5678" lands at offset 0.
  // The failed read below likewise leaves both buffer and position alone, and the next read gets
  // "5678".
  textui::WriteUntypedBlock(f, "1234", 4);
  textui::WriteUntypedBlock(f, "5678", 4);
  platform::fault::FailNth(Op::Read, 1, platform::kDosAccessDenied);
  textui::SeekFile(f, 0);
  textui::ReadUntypedBlock(f, buf, 4);
  EXPECT_EQ(std::string(buf, 4), "abcd");
  textui::ReadUntypedBlock(f, buf, 4);
  EXPECT_EQ(std::string(buf, 4), "5678");
  textui::CloseAndErase(f);
  EXPECT_FALSE(fs::exists(Host("SWAP.$$$")));
}

// A closed file is not erased: the close fails, as on DOS.
TEST_F(FileUtilsTest, CloseAndEraseOfAClosedFileKeepsIt) {
  textui::UntypedFile f;
  ASSERT_TRUE(textui::CreateUntypedFile(f, "\\KEEP.DAT"));
  // Closed behind the helper's back, so its own close fails and it stops before erasing. The erase
  // depends on the file still being open when CloseAndErase is called.
  f.file.Close();
  textui::CloseAndErase(f);
  EXPECT_TRUE(fs::exists(Host("KEEP.DAT")));
}

}  // namespace
