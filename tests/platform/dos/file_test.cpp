/*
 * Drives the DOS file layer against real files in the scratch tree. Every test calls Board()
 * first, so a bare DOS name means a file in board/KIVOZQ. Results are mostly read back with host
 * calls such as Content, ModeOf and Listing, so a mistake in the layer cannot hide itself. Errors
 * that a disk does not give on demand are armed with fault::FailNth; that state is shared by the
 * whole process, and the fixture resets it around each test.
 */
#include <dirent.h>

#include <array>
#include <cstring>

#include "tests/platform/dos/dos_tree.h"

using namespace platform;

namespace {

// The descriptor flags of whatever descriptor of this process has the file
// open (-1 when none has).
int DescriptorFlagsFor(const std::string& host) {
  // Each entry in /proc/self/fd is a link to the open file's resolved path. The host name must
  // therefore be free of links itself, which holds for paths below base_ because SetUp makes it
  // canonical.
  DIR* d = opendir("/proc/self/fd");
  if (!d) return -1;
  int flags = -1;
  while (dirent* e = readdir(d)) {
    if (e->d_name[0] == '.') continue;
    std::string link = std::string("/proc/self/fd/") + e->d_name;
    char target[4096];
    // readlink adds no terminating null, so one byte of the buffer is kept back for it.
    ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
    if (n <= 0) continue;
    target[n] = '\0';
    if (host == target) flags = fcntl(atoi(e->d_name), F_GETFD);
  }
  closedir(d);
  return flags;
}

// Follows links and drops the file type bits. A file that cannot be examined gives 0, so a
// comparison with a real mode fails.
mode_t ModeOf(const std::string& host) {
  struct stat st{};
  return stat(host.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// Sets the umask for a test and puts the old one back.
struct Umask {
  explicit Umask(mode_t m) : old(umask(m)) {}
  // Also runs when a failed ASSERT leaves the test early; the umask would otherwise carry over
  // into later tests.
  ~Umask() { umask(old); }
  mode_t old;
};

}  // namespace

// ---------------------------------------------------------------- plain files

TEST_F(DosTree, CreateWriteSeekReadTruncate) {
  Board();
  DosFile f;
  ASSERT_EQ(f.Create("Work.Dat"), 0);
  EXPECT_EQ(f.HostName(), Path("board/KIVOZQ/Work.Dat"));
  ASSERT_EQ(f.Write("hello world", 11), 0);
  EXPECT_EQ(f.Position(), 11);
  int64_t size = 0;
  ASSERT_EQ(f.Size(size), 0);
  EXPECT_EQ(size, 11);
  // Byte 6 is the "w". The read asks for 32 bytes, gets the 5 that are left and ends at position
  // 11.
  ASSERT_EQ(f.Seek(6), 0);
  char buf[32] = {};
  std::size_t got = 0;
  ASSERT_EQ(f.Read(buf, sizeof buf, &got), 0);
  EXPECT_EQ(std::string(buf, got), "world");
  EXPECT_EQ(f.Position(), 11);
  ASSERT_EQ(f.Read(buf, sizeof buf, &got), 0);  // at the end: no error, nothing read
  EXPECT_EQ(got, 0u);
  ASSERT_EQ(f.Seek(5), 0);
  ASSERT_EQ(f.Truncate(), 0);
  // Seeking alone does not lengthen the file: it was cut to 5 bytes and still reads "hello" after
  // the close.
  ASSERT_EQ(f.Seek(20), 0);  // past the end is allowed
  EXPECT_EQ(f.Seek(-1), kDosAccessDenied);
  ASSERT_EQ(f.Flush(), 0);
  ASSERT_EQ(f.Close(), 0);
  EXPECT_EQ(Content("board/KIVOZQ/Work.Dat"), "hello");

  // Create empties an existing file of any case.
  ASSERT_EQ(f.Create("WORK.DAT"), 0);
  EXPECT_EQ(f.HostName(), Path("board/KIVOZQ/Work.Dat"));
  f.Close();
  EXPECT_EQ(Content("board/KIVOZQ/Work.Dat"), "");
}

// A missing file, a missing folder and an unknown drive each have their own error, and a failed
// open must leave the object closed.
TEST_F(DosTree, OpenErrors) {
  Board();
  File("board/KIVOZQ/A.TXT", "a");
  File("board/KIVOZQ/RO.TXT", "r");
  ASSERT_EQ(chmod(Path("board/KIVOZQ/RO.TXT").c_str(), 0444), 0);
  Dir("board/KIVOZQ/FOLDER");
  // An ordinary open of a FIFO for reading waits for a writer, and none ever comes here.
  ASSERT_EQ(mkfifo(Path("board/KIVOZQ/PIPE").c_str(), 0600), 0);
  struct Case {
    const char* path;
    DosFile::Mode mode;
    int error;
  } cases[] = {
      {"NONE.TXT", DosFile::Mode::Read, kDosFileNotFound},
      {"NONE\\A.TXT", DosFile::Mode::Read, kDosPathNotFound},
      {"Q:\\A.TXT", DosFile::Mode::Read, kDosInvalidDrive},
      {"FOLDER", DosFile::Mode::Read, kDosAccessDenied},
      {"PIPE", DosFile::Mode::Read, kDosAccessDenied},  // and no hang
      {"RO.TXT", DosFile::Mode::ReadWrite, kDosAccessDenied},
      {"RO.TXT", DosFile::Mode::Write, kDosAccessDenied},
      {"RO.TXT", DosFile::Mode::Read, 0},
      {"a.txt", DosFile::Mode::ReadWrite, 0},
  };
  for (const Case& c : cases) {
    // A new object for each case, so that IsOpen cannot reflect an earlier open.
    DosFile f;
    EXPECT_EQ(f.Open(c.path, c.mode), c.error) << c.path;
    EXPECT_EQ(f.IsOpen(), c.error == 0) << c.path;
  }
  DosFile f;
  EXPECT_EQ(f.Create("FOLDER"), kDosAccessDenied);
  EXPECT_EQ(f.Create("RO.TXT"), kDosAccessDenied);
  // The refusal has to come before the file is emptied.
  EXPECT_EQ(Content("board/KIVOZQ/RO.TXT"), "r");
  EXPECT_EQ(f.Create("NONE\\NEW.TXT"), kDosPathNotFound);
  // A wildcard cannot name a file to create.
  EXPECT_EQ(f.Create("*.TXT"), kDosPathNotFound);
}

TEST_F(DosTree, WrongDirectionAndClosedFiles) {
  Board();
  File("board/KIVOZQ/A.TXT", "abc");
  char buf[4];
  // Starts at a value no read here could give, which shows that a failed read still sets the count
  // to 0.
  std::size_t got = 99;
  DosFile f;
  EXPECT_EQ(f.Read(buf, 1, &got), kDosFileNotOpen);
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(f.Write("x", 1), kDosFileNotOpen);
  EXPECT_EQ(f.Seek(0), kDosFileNotOpen);
  EXPECT_EQ(f.Truncate(), kDosFileNotOpen);
  EXPECT_EQ(f.Close(), kDosFileNotOpen);

  ASSERT_EQ(f.Open("A.TXT", DosFile::Mode::Read), 0);
  EXPECT_EQ(f.Write("x", 1), kDosFileNotOpenForOutput);
  ASSERT_EQ(f.Open("A.TXT", DosFile::Mode::Write), 0);  // reopening closes first
  EXPECT_EQ(f.Read(buf, 1, &got), kDosFileNotOpenForInput);
  // Opening for writing does not empty the file: only the first byte of "abc" changes, giving
  // "Xbc".
  ASSERT_EQ(f.Write("X", 1), 0);
  f.Close();
  EXPECT_EQ(Content("board/KIVOZQ/A.TXT"), "Xbc");
}

// Covers the four ways to get an open file: Open, Create, CreateNew and OpenHost. A descriptor
// without the flag would stay open in every program started from here.
TEST_F(DosTree, EveryDescriptorIsCloseOnExec) {
  Board();
  File("board/KIVOZQ/A.TXT");
  File("host.txt");
  DosFile a, b, c, d;
  ASSERT_EQ(a.Open("A.TXT"), 0);
  ASSERT_EQ(b.Create("B.TXT"), 0);
  ASSERT_EQ(c.CreateNew("C.TXT"), 0);
  ASSERT_EQ(d.OpenHost(Path("host.txt"), DosFile::Mode::Read), 0);
  for (DosFile* f : {&a, &b, &c, &d}) {
    int flags = DescriptorFlagsFor(f->HostName());
    ASSERT_GE(flags, 0) << f->HostName();
    EXPECT_TRUE(flags & FD_CLOEXEC) << f->HostName();
  }
}

// The position moves along with the descriptor: after "ab" it is 2, so the "c" written through the
// last owner lands as the third byte.
TEST_F(DosTree, MovingAFileMovesItsDescriptor) {
  Board();
  DosFile a;
  ASSERT_EQ(a.Create("M.TXT"), 0);
  ASSERT_EQ(a.Write("ab", 2), 0);
  DosFile b(std::move(a));
  EXPECT_FALSE(a.IsOpen());
  EXPECT_TRUE(b.IsOpen());
  EXPECT_EQ(b.Position(), 2);
  DosFile c;
  ASSERT_EQ(c.Create("N.TXT"), 0);
  c = std::move(b);  // N.TXT is closed, M.TXT carries on
  ASSERT_EQ(c.Write("c", 1), 0);
  c.Close();
  EXPECT_EQ(Content("board/KIVOZQ/M.TXT"), "abc");
}

// ---------------------------------------------------------------- exclusive creation

TEST_F(DosTree, CreateNewIsExclusivePrivateAndFollowsNoLink) {
  Board();
  Umask mask(0);  // so that the mode seen is the mode asked for
  File("board/KIVOZQ/Taken.Swp", "keep");
  File("target.txt", "target");
  // The link leads to a file that does not exist. A create that followed it would make
  // NOWHERE.TXT.
  ASSERT_EQ(symlink("NOWHERE.TXT", Path("board/KIVOZQ/LINK.SWP").c_str()), 0);

  DosFile f;
  ASSERT_EQ(f.CreateNew("Fresh.Swp"), 0);
  EXPECT_EQ(f.HostName(), Path("board/KIVOZQ/Fresh.Swp"));
  EXPECT_EQ(ModeOf(f.HostName()), 0600u);
  f.Close();
  // To a case-sensitive host FRESH.SWP would be a new name, so exclusive creation alone is not
  // enough; names in any case must be looked up as well.
  EXPECT_EQ(f.CreateNew("FRESH.SWP"), kDosFileExists);
  EXPECT_EQ(f.CreateNew("taken.swp"), kDosFileExists);  // taken in another case
  EXPECT_EQ(Content("board/KIVOZQ/Taken.Swp"), "keep");
  EXPECT_NE(f.CreateNew("LINK.SWP"), 0);
  EXPECT_FALSE(Exists("board/KIVOZQ/NOWHERE.TXT"));
  EXPECT_FALSE(f.IsOpen());

  // Over a host path (a TMP folder from the environment) when allowed.
  Dir("tmp");
  ASSERT_EQ(f.CreateNew(Path("tmp/SWAP.$$$"), true), 0);
  EXPECT_EQ(f.HostName(), Path("tmp/SWAP.$$$"));
  EXPECT_EQ(ModeOf(f.HostName()), 0600u);
  f.Close();
  EXPECT_EQ(f.CreateNew(Path("tmp/SWAP.$$$"), true), kDosFileExists);
  EXPECT_EQ(f.CreateNew(Path("tmp/OTHER.$$$")), kDosPathNotFound);  // not allowed: a DOS path
}

// The folder lies beside the board, not below it, so it is outside drive C and is reached here by
// its host path.
TEST_F(DosTree, OpenHostTakesThePathAsItStands) {
  Board();
  File("outside/LOG.TXT", "log");
  DosFile f;
  ASSERT_EQ(f.OpenHost(Path("outside/LOG.TXT"), DosFile::Mode::Read), 0);
  char buf[8];
  std::size_t got = 0;
  ASSERT_EQ(f.Read(buf, sizeof buf, &got), 0);
  EXPECT_EQ(std::string(buf, got), "log");
  EXPECT_EQ(f.OpenHost(Path("outside/none"), DosFile::Mode::Read), kDosFileNotFound);
  EXPECT_EQ(f.OpenHost(Path("outside"), DosFile::Mode::Read), kDosAccessDenied);
  EXPECT_EQ(f.OpenHost("", DosFile::Mode::Read), kDosFileNotFound);
}

// ---------------------------------------------------------------- typed files

TEST_F(DosTree, RecordFilesCountRecords) {
  // Positions and counts are in records, not bytes: three writes of 4 bytes give a count of 3, and
  // Seek(1) goes to byte 4.
  Board();
  RecordFile rf(4);
  ASSERT_EQ(rf.Create("NODES.DAT"), 0);
  for (const char* r : {"AAAA", "BBBB", "CCCC"}) ASSERT_EQ(rf.Write(r), 0);
  int64_t count = 0;
  ASSERT_EQ(rf.Records(count), 0);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(rf.Position(), 3);
  ASSERT_EQ(rf.Seek(1), 0);
  char rec[4];
  ASSERT_EQ(rf.Read(rec), 0);
  EXPECT_EQ(std::string(rec, 4), "BBBB");
  EXPECT_EQ(rf.Position(), 2);
  ASSERT_EQ(rf.Seek(1), 0);
  ASSERT_EQ(rf.Write("bbbb"), 0);
  EXPECT_EQ(rf.Seek(-1), kDosAccessDenied);
  // About 4.6e18 records of 4 bytes is twice what an int64_t can hold, so the range must be
  // checked before multiplying.
  EXPECT_EQ(rf.Seek(INT64_MAX / 2), kDosAccessDenied);  // would overflow in bytes
  rf.Close();
  EXPECT_EQ(Content("board/KIVOZQ/NODES.DAT"), "AAAAbbbbCCCC");

  RecordFile zero(0);  // a record size of zero would divide by zero
  EXPECT_EQ(zero.RecordSize(), 1u);
}

// A record is read whole or not at all. The 10 bytes hold 10 / 4 = 2 full records, and the 2 bytes
// left over do not count as one.
TEST_F(DosTree, ReadingPastTheEndKeepsThePartialRecord) {
  Board();
  File("board/KIVOZQ/PART.DAT", "AAAABBBBCC");  // two records and a half
  RecordFile rf(4);
  ASSERT_EQ(rf.Open("PART.DAT"), 0);
  int64_t count = 0;
  ASSERT_EQ(rf.Records(count), 0);
  EXPECT_EQ(count, 2);
  ASSERT_EQ(rf.Seek(2), 0);
  // The fill shows whether the 2 bytes that can be read leak into the caller's buffer.
  char rec[4] = {'q', 'q', 'q', 'q'};
  EXPECT_EQ(rf.Read(rec), kDosReadPastEnd);
  EXPECT_EQ(std::string(rec, 4), "qqqq");  // the caller's record is untouched
  EXPECT_EQ(rf.Position(), 2);
  EXPECT_EQ(rf.Raw().Position(), 8);  // the half record was not consumed
  // Once the record is complete it reads whole.
  std::ofstream(Path("board/KIVOZQ/PART.DAT"), std::ios::app) << "CC";
  // Works only because the failed read went back to byte 8; from byte 10 it would have found just
  // the 2 new bytes.
  ASSERT_EQ(rf.Read(rec), 0);
  EXPECT_EQ(std::string(rec, 4), "CCCC");
  EXPECT_EQ(rf.Read(rec), kDosReadPastEnd);  // at the very end
  EXPECT_EQ(rf.Position(), 3);
}

TEST_F(DosTree, RecordFileErrorsThroughTheSeam) {
  Board();
  RecordFile rf(4);
  ASSERT_EQ(rf.Create("R.DAT"), 0);
  ASSERT_EQ(rf.Write("AAAA"), 0);
  fault::FailNth(fault::Op::Write, 1, kDosDiskFull);
  EXPECT_EQ(rf.Write("BBBB"), kDosDiskFull);
  // A failed write does not advance, so the next record takes the same place and the file ends as
  // "AAAACCCC" without a gap.
  EXPECT_EQ(rf.Position(), 1);
  ASSERT_EQ(rf.Write("CCCC"), 0);  // the seam fired once
  ASSERT_EQ(rf.Seek(0), 0);
  char rec[4];
  fault::FailNth(fault::Op::Read, 1, kDosAccessDenied);
  EXPECT_EQ(rf.Read(rec), kDosAccessDenied);
  EXPECT_EQ(rf.Position(), 0);
  ASSERT_EQ(rf.Read(rec), 0);
  EXPECT_EQ(std::string(rec, 4), "AAAA");
  rf.Close();
  EXPECT_EQ(Content("board/KIVOZQ/R.DAT"), "AAAACCCC");
  fault::FailNth(fault::Op::Open, 1, kDosAccessDenied);
  EXPECT_EQ(rf.Open("R.DAT"), kDosAccessDenied);
  fault::FailNth(fault::Op::Create, 1, kDosTooManyOpenFiles);
  EXPECT_EQ(rf.Create("S.DAT"), kDosTooManyOpenFiles);
  // The armed error comes before the host file is made, so no empty file stays behind.
  EXPECT_FALSE(Exists("board/KIVOZQ/S.DAT"));
}

// ---------------------------------------------------------------- whole files

TEST_F(DosTree, WholeFilesRoundTrip) {
  Board();
  std::string big(200000, '\0');
  // 7 and 256 share no factor, so the bytes run through all 256 values, nulls and line ends
  // included. The size makes it likely that more than one buffer's worth is moved.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
  {
    // The umask is fixed so that the expected 0644 does not depend on how the tests were started.
    Umask u(022);
    ASSERT_EQ(WriteWholeFile("Big.Bin", big), 0);
  }
  EXPECT_EQ(ModeOf(Path("board/KIVOZQ/Big.Bin")), 0644u);
  std::string back;
  ASSERT_EQ(ReadWholeFile("BIG.BIN", back), 0);
  EXPECT_EQ(back, big);
  ASSERT_EQ(WriteWholeFile("big.bin", ""), 0);  // over the existing name, any case
  EXPECT_EQ(Listing("board/KIVOZQ"), (std::vector<std::string>{"Big.Bin"}));
  ASSERT_EQ(ReadWholeFile("BIG.BIN", back), 0);
  // The string still held the 200000 bytes of the earlier read, so reading an empty file has to
  // clear it.
  EXPECT_EQ(back, "");
  EXPECT_EQ(ReadWholeFile("NONE.BIN", back), kDosFileNotFound);
  EXPECT_EQ(WriteWholeFile("NONE\\X.BIN", "x"), kDosPathNotFound);
}

TEST_F(DosTree, WholeFileWriteKeepsModeAndLinks) {
  Board();
  File("board/KIVOZQ/Cfg.Dat", "old");
  ASSERT_EQ(chmod(Path("board/KIVOZQ/Cfg.Dat").c_str(), 0640), 0);
  ASSERT_EQ(WriteWholeFile("CFG.DAT", "new"), 0);
  EXPECT_EQ(ModeOf(Path("board/KIVOZQ/Cfg.Dat")), 0640u);
  EXPECT_EQ(Content("board/KIVOZQ/Cfg.Dat"), "new");

  // The content must go to the file behind the link. Renaming a new file onto ALIAS.DAT would
  // replace the link and leave Cfg.Dat unchanged.
  ASSERT_EQ(symlink("Cfg.Dat", Path("board/KIVOZQ/ALIAS.DAT").c_str()), 0);
  ASSERT_EQ(WriteWholeFile("ALIAS.DAT", "via link"), 0);
  EXPECT_EQ(Content("board/KIVOZQ/Cfg.Dat"), "via link");
  struct stat st{};
  ASSERT_EQ(lstat(Path("board/KIVOZQ/ALIAS.DAT").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));

  File("board/KIVOZQ/RO.DAT", "ro");
  ASSERT_EQ(chmod(Path("board/KIVOZQ/RO.DAT").c_str(), 0444), 0);
  // Renaming over a read-only file needs write access to its folder only, so the refusal must come
  // from a check of the file itself.
  EXPECT_EQ(WriteWholeFile("RO.DAT", "x"), kDosAccessDenied);
  Dir("board/KIVOZQ/SUB");
  EXPECT_EQ(WriteWholeFile("SUB", "x"), kDosAccessDenied);
}

// The two errors strike at different moments: Create before a work file exists, Write once it is
// there and has to be removed again.
TEST_F(DosTree, FailedWholeFileWriteLeavesTheTargetAsItWas) {
  Board();
  File("board/KIVOZQ/Keep.Dat", "original");
  const std::vector<std::string> before = Listing("board/KIVOZQ");
  struct Case {
    fault::Op op;
    int error;
  } cases[] = {
      {fault::Op::Create, kDosAccessDenied},
      {fault::Op::Write, kDosDiskFull},
  };
  for (const Case& c : cases) {
    fault::FailNth(c.op, 1, c.error);
    EXPECT_EQ(WriteWholeFile("KEEP.DAT", "replacement"), c.error);
    EXPECT_EQ(Content("board/KIVOZQ/Keep.Dat"), "original");
    EXPECT_EQ(Listing("board/KIVOZQ"), before);  // no work file left behind
    fault::Reset();
    // Shows that writing works again after the failure. The file is erased so that the next
    // round's listing still equals the first one.
    EXPECT_EQ(WriteWholeFile("NEW.DAT", "x"), 0);
    EXPECT_EQ(EraseFile("NEW.DAT"), 0);
  }
}

TEST_F(DosTree, ReplaceFilePutsTheWorkFileInPlaceKeepingTheOldMode) {
  Board();
  File("board/KIVOZQ/Users.Dat", "old users");
  ASSERT_EQ(chmod(Path("board/KIVOZQ/Users.Dat").c_str(), 0640), 0);
  DosFile work;
  // CreateNew gives the work file mode 0600, so the 0640 found after the replacement must have
  // been taken from the old file.
  ASSERT_EQ(work.CreateNew("USERS.TMP"), 0);
  ASSERT_EQ(work.Write("new users", 9), 0);
  ASSERT_EQ(work.Close(), 0);
  ASSERT_EQ(ReplaceFile("users.tmp", "USERS.DAT"), 0);   // any case, the old name kept
  EXPECT_EQ(Content("board/KIVOZQ/Users.Dat"), "new users");
  EXPECT_EQ(ModeOf(Path("board/KIVOZQ/Users.Dat")), 0640u);
  EXPECT_EQ(Listing("board/KIVOZQ"), (std::vector<std::string>{"Users.Dat"}));

  // With nothing to replace, a new file of the usual mode.
  ASSERT_EQ(work.CreateNew("A.TMP"), 0);
  ASSERT_EQ(work.Close(), 0);
  ASSERT_EQ(ReplaceFile("A.TMP", "A.DAT"), 0);
  // The work file's private 0600 must not stay on the finished file.
  EXPECT_EQ(ModeOf(Path("board/KIVOZQ/A.DAT")), 0644u);

  // Through a link, the file it leads to is replaced.
  ASSERT_EQ(symlink("Users.Dat", Path("board/KIVOZQ/LINK.DAT").c_str()), 0);
  File("board/KIVOZQ/B.TMP", "via link");
  ASSERT_EQ(ReplaceFile("B.TMP", "LINK.DAT"), 0);
  EXPECT_EQ(Content("board/KIVOZQ/Users.Dat"), "via link");
  struct stat st{};
  ASSERT_EQ(lstat(Path("board/KIVOZQ/LINK.DAT").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
}

// The source as well as the target can be refused: a folder or a missing file as the source, a
// read-only file or a folder as the target.
TEST_F(DosTree, AFailedReplaceLeavesBothFilesAsTheyWere) {
  Board();
  File("board/KIVOZQ/Keep.Dat", "original");
  File("board/KIVOZQ/W.TMP", "work");
  File("board/KIVOZQ/RO.DAT", "ro");
  ASSERT_EQ(chmod(Path("board/KIVOZQ/RO.DAT").c_str(), 0444), 0);
  Dir("board/KIVOZQ/SUB");
  Dir("board/KIVOZQ/WDIR");
  EXPECT_EQ(ReplaceFile("W.TMP", "RO.DAT"), kDosAccessDenied);
  EXPECT_EQ(ReplaceFile("W.TMP", "SUB"), kDosAccessDenied);
  EXPECT_EQ(ReplaceFile("WDIR", "KEEP.DAT"), kDosAccessDenied);
  EXPECT_EQ(ReplaceFile("NONE.TMP", "KEEP.DAT"), kDosFileNotFound);
  // Putting the work file in place passes the seam as a Create, so this error strikes inside
  // ReplaceFile itself.
  fault::FailNth(fault::Op::Create, 1, kDosDiskFull);
  EXPECT_EQ(ReplaceFile("W.TMP", "KEEP.DAT"), kDosDiskFull);
  EXPECT_EQ(Content("board/KIVOZQ/Keep.Dat"), "original");
  EXPECT_EQ(Content("board/KIVOZQ/W.TMP"), "work");
  EXPECT_EQ(Content("board/KIVOZQ/RO.DAT"), "ro");
}

// Nothing may be replaced until all the new contents are written; a later failure could otherwise
// leave new and old files side by side. On failure the index of the file at fault is handed back,
// counted from 0.
TEST_F(DosTree, FilesWrittenTogetherAreReplacedAllOrNone) {
  Board();
  File("board/KIVOZQ/One.Dat", "old one");
  File("board/KIVOZQ/Two.Dat", "old two");
  ASSERT_EQ(chmod(Path("board/KIVOZQ/Two.Dat").c_str(), 0640), 0);
  const std::vector<std::string> before = Listing("board/KIVOZQ");
  const WholeFile files[] = {{"ONE.DAT", "new one"}, {"TWO.DAT", "new two"}, {"Three.Dat", "new three"}};
  // Any of the three failing, made or written: none is replaced.
  for (int nth = 1; nth <= 3; ++nth) {
    for (fault::Op op : {fault::Op::Create, fault::Op::Write}) {
      SCOPED_TRACE(nth);
      fault::Reset();
      // Each file passes one Create and one Write, so nth picks the file: with nth 2 the first is
      // already written, the second fails, and the index given back is 1.
      fault::FailNth(op, nth, kDosDiskFull);
      std::size_t failed = 99;
      EXPECT_EQ(WriteWholeFiles(files, &failed), kDosDiskFull);
      EXPECT_EQ(failed, static_cast<std::size_t>(nth - 1)) << "the file the error was on";
      EXPECT_EQ(Content("board/KIVOZQ/One.Dat"), "old one");
      EXPECT_EQ(Content("board/KIVOZQ/Two.Dat"), "old two");
      EXPECT_EQ(Listing("board/KIVOZQ"), before);   // no work file, no third file
    }
  }
  fault::Reset();
  // A folder in the way of the last: the first two stay as they were too.
  Dir("board/KIVOZQ/THREE.DAT");
  // 99 is no valid index, so a call that never set it would be noticed.
  std::size_t failed = 99;
  // The folder matches Three.Dat in another case. All targets have to be checked before the first
  // replacement, or One.Dat would already hold its new content.
  EXPECT_EQ(WriteWholeFiles(files, &failed), kDosAccessDenied);
  EXPECT_EQ(failed, 2u);
  EXPECT_EQ(Content("board/KIVOZQ/One.Dat"), "old one");
  ASSERT_EQ(RemoveDir("THREE.DAT"), 0);

  ASSERT_EQ(WriteWholeFiles(files), 0);
  EXPECT_EQ(Content("board/KIVOZQ/One.Dat"), "new one");
  EXPECT_EQ(Content("board/KIVOZQ/Two.Dat"), "new two");
  EXPECT_EQ(Content("board/KIVOZQ/Three.Dat"), "new three");
  EXPECT_EQ(ModeOf(Path("board/KIVOZQ/Two.Dat")), 0640u);
}

// ---------------------------------------------------------------- the seam

TEST_F(DosTree, SeamFailsTheNthOperationOfItsKind) {
  Board();
  File("board/KIVOZQ/A.TXT", "abcdef");
  DosFile f;
  ASSERT_EQ(f.Open("A.TXT"), 0);
  char c;
  std::size_t got = 0;

  // Counting starts when the error is armed: the first read is 1, the write in between is skipped,
  // and the second read fires.
  fault::FailNth(fault::Op::Read, 2, kDosAccessDenied);
  EXPECT_EQ(f.Read(&c, 1, &got), 0);
  EXPECT_EQ(f.Write("x", 1), 0);  // other kinds do not count
  EXPECT_EQ(f.Read(&c, 1, &got), kDosAccessDenied);
  EXPECT_EQ(got, 0u);
  // One byte read and one written make 2; the failed read adds nothing.
  EXPECT_EQ(f.Position(), 2);  // nothing moved
  EXPECT_EQ(f.Read(&c, 1, &got), 0);

  // Any counts every kind; several armed count each on its own.
  fault::FailNth(fault::Op::Any, 3, kDosDiskFull);
  // The write that fires this one still counts for Any, which is why Any reaches 3 at the
  // truncation.
  fault::FailNth(fault::Op::Write, 1, kDosAccessDenied);
  EXPECT_EQ(f.Write("y", 1), kDosAccessDenied);  // Any: 1, Write: fires
  EXPECT_EQ(f.Read(&c, 1, &got), 0);              // Any: 2
  EXPECT_EQ(f.Truncate(), kDosDiskFull);          // Any: 3, a truncation writes
  EXPECT_EQ(f.Write("z", 1), 0);

  // Two armed on one kind.
  fault::FailNth(fault::Op::Write, 1, kDosDiskFull);
  // The write that fails on the first counts for the second too, so they strike on consecutive
  // writes.
  fault::FailNth(fault::Op::Write, 2, kDosAccessDenied);
  EXPECT_EQ(f.Write("1", 1), kDosDiskFull);
  EXPECT_EQ(f.Write("2", 1), kDosAccessDenied);
  EXPECT_EQ(f.Write("3", 1), 0);

  fault::FailNth(fault::Op::Open, 1, kDosTooManyOpenFiles);
  fault::FailNth(fault::Op::Read, 1, kDosAccessDenied);
  // Drops both errors before either has fired, so the open and the read below go through.
  fault::Reset();
  DosFile g;
  EXPECT_EQ(g.Open("A.TXT"), 0);
  EXPECT_EQ(g.Read(&c, 1, &got), 0);

  // Neither a count of 0 nor an error of 0 may arm anything.
  fault::FailNth(fault::Op::Open, 0, kDosAccessDenied);  // arms nothing
  fault::FailNth(fault::Op::Open, 1, 0);
  EXPECT_EQ(g.Open("A.TXT"), 0);
  // Asks the seam directly, without a file, to show that nothing is left armed for Open.
  EXPECT_EQ(fault::Check(fault::Op::Open), 0);
}
