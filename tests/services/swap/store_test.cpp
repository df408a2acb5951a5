/*
 * Checks the file-backed swap store together with the calls common to the kinds of store: naming
 * and placing the file, creating it, transferring bytes, closing, and erasing at program exit. The
 * tests work on real folders reached through emulated DOS drives, with TMP and the drive variables
 * deciding where a file goes. Fault hooks make the nth create, read or write fail and set the free
 * space a folder reports. Such settings, like SwapError and SwapMinFree, outlast a call, so loops
 * set them afresh where a case depends on them. Expected names start from ~0890745.V13, a clock
 * time of 13:45:07.89.
 */
#include "services/swap/store.h"

#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/dos/env.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/heap.h"
#include "platform/runtime/runtime.h"
#include "services/system/support.h"
#include "tests/services/swap/swap_test_support.h"

using namespace services;
namespace fault = platform::fault;

namespace {

using swaptest::At;

std::vector<char> Pattern(std::size_t n) {
  std::vector<char> v(n);
  // With i * 7 alone the bytes would repeat every 256, and two 32768-byte chunks in the wrong
  // order would look the same.
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<char>(i * 7 + i / 251);
  return v;
}

using SwapStoreTest = swaptest::DiskStores;

}  // namespace

// ---------------------------------------------------------------- names

TEST(SwapName, IsMadeFromTheClock) {
  // Read from the left, a name is "~0", hundredths, seconds and minutes, with the hour behind
  // ".V". So 13:45:07.89 gives 89, 07, 45 and 13, eight characters and three, which fits a DOS
  // name.
  struct Case {
    platform::LocalDateTime when;
    const char* name;
  } cases[] = {
      {At(13, 45, 7, 89), "~0890745.V13"},
      {At(0, 0, 0, 0), "~0000000.V00"},
      {At(9, 5, 3, 7), "~0070305.V09"},
      {At(23, 59, 59, 99), "~0995959.V23"},
  };
  for (const Case& c : cases) {
    platform::UseVirtualClock(c.when);
    EXPECT_EQ(MakeSwapName(), c.name);
    EXPECT_TRUE(platform::IsValid83(MakeSwapName()));
  }
  platform::UseRealClock();
}

// ---------------------------------------------------------------- choosing the folder

TEST_F(SwapStoreTest, FolderFollowsTmpAndTheDrives) {
  Dir("board/TEMP");
  File("board/TEMP/FILE.TXT");
  Dir("disk-d/WORK");
  Dir("host tmp");
  const std::string longHost = Path("a-folder-name-that-is-longer-than-any-dos-path-could-ever-be/and-deeper");
  std::filesystem::create_directories(longHost);
  setenv("KIVO_DRIVE_D", Path("disk-d").c_str(), 1);
  ASSERT_EQ(platform::InitDrives(), 0);
  // Gives D a current folder for the bare "D:" case; C stays the current drive, as the case
  // without TMP shows.
  ASSERT_EQ(platform::ChangeDir("D:\\WORK"), 0);
  const std::string name = "~0890745.V13";
  // TMP is used if it names a folder, else its parent is tried, else the current folder. DOS paths
  // come out in upper case with a drive and a closing backslash, host paths as spelled with a
  // closing slash.
  struct Case {
    const char* what;
    std::optional<std::string> tmp;
    std::string folder;
  } cases[] = {
      {"no TMP: the current folder", std::nullopt, "C:\\KIVOZQ\\"},
      {"a DOS folder", "C:\\TEMP", "C:\\TEMP\\"},
      {"a lower-case drive letter", "c:\\temp", "C:\\TEMP\\"},
      {"a trailing backslash", "C:\\TEMP\\", "C:\\TEMP\\"},
      {"a folder without its drive", "\\TEMP", "C:\\TEMP\\"},
      {"a missing folder in an existing one", "C:\\TEMP\\NOTHERE", "C:\\TEMP\\"},
      {"a file, not a folder", "C:\\TEMP\\FILE.TXT", "C:\\TEMP\\"},
      {"neither folder nor parent", "C:\\NONE\\NOTHERE", "C:\\KIVOZQ\\"},
      {"a root", "\\", "C:\\"},
      {"a bare drive: its current folder", "D:", "D:\\WORK\\"},
      {"a drive past the last one", "E:\\TEMP", "C:\\KIVOZQ\\"},
      {"a drive past the last one, lower case", "e:\\", "C:\\KIVOZQ\\"},
      {"a host folder", Path("host tmp"), Path("host tmp") + "/"},
      {"a host folder with its slash", Path("host tmp") + "/", Path("host tmp") + "/"},
      {"a long host folder, taken whole", longHost, longHost + "/"},
      {"a missing host folder in an existing one", Path("host tmp") + "/gone", Path("host tmp") + "/"},
  };
  for (const Case& c : cases) {
    if (c.tmp) setenv("TMP", c.tmp->c_str(), 1);
    else unsetenv("TMP");
    // With a minimum of 0, a drive with a single byte free will do, so free space does not steer
    // the choice here.
    SwapState().SwapMinFree = 0;
    EXPECT_EQ(ChooseSwapPath(), c.folder + name) << c.what;
  }
}

TEST_F(SwapStoreTest, FullDrivesSendTheFileToTheFirstDriveFromCWithRoom) {
  Dir("disk-d");
  Dir("disk-e");
  setenv("KIVO_DRIVE_D", Path("disk-d").c_str(), 1);
  setenv("KIVO_DRIVE_E", Path("disk-e").c_str(), 1);
  ASSERT_EQ(platform::InitDrives(), 0);
  SwapState().SwapMinFree = 5000;
  fault::SetDiskFree(Path("board"), 5000);  // not more than the minimum
  fault::SetDiskFree(Path("disk-d"), 100);
  fault::SetDiskFree(Path("disk-e"), 6000);
  EXPECT_EQ(ChooseSwapPath(), "E:\\~0890745.V13");
  fault::SetDiskFree(Path("disk-d"), 5001);
  // D now has one byte more than the minimum and comes before E, although E has more room.
  EXPECT_EQ(ChooseSwapPath(), "D:\\~0890745.V13");
  fault::SetDiskFree(Path("board"), 5001);
  // The current folder is considered before the drives are gone through, so it wins as soon as it
  // has room.
  EXPECT_EQ(ChooseSwapPath(), "C:\\KIVOZQ\\~0890745.V13");
  // No drive with room: the current folder, and the creation says why.
  fault::SetDiskFree(Path("board"), 0);
  fault::SetDiskFree(Path("disk-d"), 0);
  fault::SetDiskFree(Path("disk-e"), 0);
  EXPECT_EQ(ChooseSwapPath(), "C:\\KIVOZQ\\~0890745.V13");
  EXPECT_EQ(SwapCreate(kSwapDisk, 1, 100), nullptr);
  EXPECT_EQ(SwapState().SwapError, kSwapDiskNoSpace);
  EXPECT_EQ(Listing("board/KIVOZQ"), std::vector<std::string>{});
}

TEST_F(SwapStoreTest, DrivesAreCountedUpToTheFirstMissingOne) {
  // D is missing, so E does not count although it has a root.
  Dir("disk-e");
  setenv("KIVO_DRIVE_E", Path("disk-e").c_str(), 1);
  ASSERT_EQ(platform::InitDrives(), 0);
  SwapState().SwapMinFree = 10;
  fault::SetDiskFree(Path("board"), 0);
  fault::SetDiskFree(Path("disk-e"), 1000);
  EXPECT_EQ(ChooseSwapPath(), "C:\\KIVOZQ\\~0890745.V13");
  // Naming E outright does not help either: a drive outside the count is treated like a TMP that
  // leads nowhere.
  setenv("TMP", "E:\\", 1);
  EXPECT_EQ(ChooseSwapPath(), "C:\\KIVOZQ\\~0890745.V13");
}

// ---------------------------------------------------------------- creation

TEST_F(SwapStoreTest, CreatesAPrivateFileAndErasesItOnClose) {
  SwapHandle* h = SwapCreate(kSwapDisk, 4096, 100000);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(SwapState().SwapError, 0);
  EXPECT_EQ(h->kind, kSwapDisk);
  DiskStore* d = Disk(h);
  EXPECT_EQ(d->fileName, "C:\\KIVOZQ\\~0890745.V13");
  EXPECT_EQ(d->maxSize, 100000);
  EXPECT_EQ(d->mode, 2);
  // SwapCreate stores the initial size as the minimum, which the choice of folder then compares
  // with the free space.
  EXPECT_EQ(SwapState().SwapMinFree, 4096);
  struct stat st{};
  // lstat does not follow links, so the checks below apply to the entry itself and not to a
  // target.
  ASSERT_EQ(lstat(Path("board/KIVOZQ/~0890745.V13").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  // 0600 leaves reading and writing to the owner alone, which matters in a shared TMP folder.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_size, 0);  // the initial size is neither written nor reserved
  SwapClose(h);
  EXPECT_EQ(SwapState().SwapError, 0);
  EXPECT_FALSE(Exists("board/KIVOZQ/~0890745.V13"));
  EXPECT_EQ(DiskStoreList(), nullptr);
}

TEST_F(SwapStoreTest, StoresMadeInTheSameHundredthGetDifferentNames) {
  std::vector<SwapHandle*> handles;
  // A name already taken makes the creation go on to the next hundredth: 89, then 90, then 91.
  for (int i = 0; i < 3; ++i) {
    handles.push_back(SwapCreate(kSwapDisk, 0, 1000));
    ASSERT_NE(handles.back(), nullptr);
  }
  EXPECT_EQ(Listing("board/KIVOZQ"), (std::vector<std::string>{"~0890745.V13", "~0900745.V13", "~0910745.V13"}));
  // Newest first on the list.
  EXPECT_EQ(DiskStoreList(), Disk(handles[2]));
  EXPECT_EQ(DiskStoreList()->next, Disk(handles[1]));
  SwapClose(handles[1]);  // from the middle of the list
  EXPECT_EQ(DiskStoreList()->next, Disk(handles[0]));
  EXPECT_EQ(Listing("board/KIVOZQ"), (std::vector<std::string>{"~0890745.V13", "~0910745.V13"}));
  // Takes the tail of the list, then the head, so that with the middle one above each position has
  // been unlinked.
  SwapClose(handles[0]);
  SwapClose(handles[2]);
  EXPECT_EQ(Listing("board/KIVOZQ"), std::vector<std::string>{});
}

TEST_F(SwapStoreTest, NeverOpensAnExistingFileOrLinkUnderItsName) {
  // A shared TMP folder: a file under the first name, a dangling link under
  // the second (it passes the existence test, so only the exclusive
  // creation can refuse it).
  Dir("tmp");
  setenv("TMP", Path("tmp").c_str(), 1);
  File("tmp/~0890745.V13", "keep me");
  ASSERT_EQ(symlink(Path("planted").c_str(), Path("tmp/~0900745.V13").c_str()), 0);
  SwapHandle* h = SwapCreate(kSwapDisk, 0, 1000);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(Disk(h)->fileName, Path("tmp/~0910745.V13"));
  SwapWrite(h, "data", 4);
  SwapClose(h);
  EXPECT_EQ(Content("tmp/~0890745.V13"), "keep me");
  EXPECT_FALSE(Exists("planted"));
  EXPECT_TRUE(Exists("tmp/~0900745.V13"));
  EXPECT_FALSE(Exists("tmp/~0910745.V13"));
  // On a drive: a link under the name that leads out of the drive.
  unsetenv("TMP");
  File("outside.txt", "outside");
  // The earlier collisions moved the names on to hundredth 91 and they do not go back to 89, so
  // the link is put under the name that is tried next.
  ASSERT_EQ(symlink(Path("outside.txt").c_str(), Path("board/KIVOZQ/~0910745.V13").c_str()), 0);
  h = SwapCreate(kSwapDisk, 0, 1000);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(Disk(h)->fileName, "C:\\KIVOZQ\\~0920745.V13");
  SwapWrite(h, "data", 4);
  SwapClose(h);
  EXPECT_EQ(Content("outside.txt"), "outside");
}

TEST_F(SwapStoreTest, FailedCreationsLeaveNoFile) {
  struct Case {
    const char* what;
    int createError;   // through the seam, 0 for none
    int64_t freeBytes;  // on drive C, -1: as measured
    int16_t error;
  } cases[] = {
      {"access denied", platform::kDosAccessDenied, -1, kSwapDiskBase + 5},
      {"too many open files", platform::kDosTooManyOpenFiles, -1, kSwapDiskBase + 4},
      {"less free space than the initial size", 0, 999, kSwapDiskNoSpace},
  };
  for (const Case& c : cases) {
    fault::Reset();
    if (c.createError) fault::FailNth(fault::Op::Create, 1, c.createError);
    if (c.freeBytes >= 0) fault::SetDiskFree(Path("board"), c.freeBytes);
    // Starts from a different value, so the code checked below must have been set by this
    // creation.
    SwapState().SwapError = 1;
    EXPECT_EQ(SwapCreate(kSwapDisk, 1000, 5000), nullptr) << c.what;
    EXPECT_EQ(SwapState().SwapError, c.error) << c.what;
    EXPECT_EQ(Listing("board/KIVOZQ"), std::vector<std::string>{}) << c.what;
    EXPECT_EQ(DiskStoreList(), nullptr);
  }
  // Exactly the initial size free is enough.
  fault::Reset();
  fault::SetDiskFree(Path("board"), 1000);
  // The folder choice wants more than the minimum, the creation only as much: with 1000 free the
  // choice falls back to the current folder, and the 1000 asked for still fit.
  SwapHandle* h = SwapCreate(kSwapDisk, 1000, 5000);
  ASSERT_NE(h, nullptr);
  SwapClose(h);
}

TEST_F(SwapStoreTest, FreeSpaceIsMeasuredWhereTheFileGoes) {
  Dir("tmp");
  setenv("TMP", Path("tmp").c_str(), 1);
  // Room on the current drive does not help a file in a full TMP folder.
  fault::SetDiskFree(Path("board"), int64_t{1} << 40);
  fault::SetDiskFree(Path("tmp"), 10);
  // A full host TMP folder is not exchanged for a drive with room: C has 2^40 bytes free, yet 11
  // bytes in a folder with 10 are refused.
  EXPECT_EQ(SwapCreate(kSwapDisk, 11, 100), nullptr);
  EXPECT_EQ(SwapState().SwapError, kSwapDiskNoSpace);
  // Free space beyond 32 bits is measured as it is.
  fault::SetDiskFree(Path("board"), 0);
  fault::SetDiskFree(Path("tmp"), (int64_t{1} << 32) + 5);
  // Cut to 32 bits the free space would be 5, and this request for 2^30 bytes would be refused.
  SwapHandle* h = SwapCreate(kSwapDisk, 1 << 30, 1 << 30);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(Disk(h)->fileName, Path("tmp") + "/~0890745.V13");
  EXPECT_TRUE(Exists("tmp/~0890745.V13"));
  SwapClose(h);
  EXPECT_FALSE(Exists("tmp/~0890745.V13"));
}

TEST_F(SwapStoreTest, MemoryKindsFailCleanlyWithoutTheirDrivers) {
  EXPECT_EQ(SwapCreate(kSwapEms, 1, 100), nullptr);
  EXPECT_EQ(SwapState().SwapError, kSwapEmsBase);
  EXPECT_EQ(SwapCreate(kSwapXms, 1, 100), nullptr);
  EXPECT_EQ(SwapState().SwapError, kSwapXmsBase);
}

TEST_F(SwapStoreTest, OtherKindsAndNilHandlesDoNothing) {
  for (int16_t kind : {int16_t{3}, int16_t{-1}}) {
    SwapHandle* h = SwapCreate(kind, 1, 100);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(SwapState().SwapError, 0);
    EXPECT_EQ(h->store, nullptr);
    char buf[4] = {'a', 'b', 'c', 'd'};
    // 77 is planted to show that calls on a handle without a store leave the error alone, neither
    // setting nor clearing it.
    SwapState().SwapError = 77;
    SwapSeek(h, 5);
    SwapWrite(h, buf, 4);
    SwapRead(h, buf, 4);
    EXPECT_EQ(SwapState().SwapError, 77);
    EXPECT_EQ(std::string(buf, 4), "abcd");
    SwapClose(h);
  }
  // A nil handle, as a failed create gives: its error stays to be seen.
  EXPECT_EQ(SwapCreate(kSwapEms, 1, 100), nullptr);
  char buf[4] = {'a', 'b', 'c', 'd'};
  SwapSeek(nullptr, 0);
  SwapWrite(nullptr, buf, 4);
  SwapRead(nullptr, buf, 4);
  SwapClose(nullptr);
  EXPECT_EQ(SwapState().SwapError, kSwapEmsBase);
  EXPECT_EQ(std::string(buf, 4), "abcd");
  EXPECT_EQ(Listing("board/KIVOZQ"), std::vector<std::string>{});
}

// ---------------------------------------------------------------- reading and writing

TEST_F(SwapStoreTest, WrittenBytesReadBackAndTheStoreGrowsByWriting) {
  SwapHandle* h = SwapCreate(kSwapDisk, 0, 300000);
  ASSERT_NE(h, nullptr);
  const std::string host = Path("board/KIVOZQ/~0890745.V13");
  std::vector<char> data = Pattern(100000);
  SwapWrite(h, data.data(), 100000);
  EXPECT_EQ(SwapState().SwapError, 0);
  EXPECT_EQ(HostSize(host), 100000);
  SwapSeek(h, 250000);  // seeking never grows the store
  EXPECT_EQ(SwapState().SwapError, 0);
  EXPECT_EQ(HostSize(host), 100000);
  SwapSeek(h, 0);
  std::vector<char> back(100000, 'x');
  SwapRead(h, back.data(), 100000);
  EXPECT_EQ(SwapState().SwapError, 0);
  EXPECT_EQ(back, data);
  // The position moved on: the next write follows the read.
  SwapWrite(h, "tail", 4);
  EXPECT_EQ(HostSize(host), 100004);
  // Rewriting inside does not grow it.
  SwapSeek(h, 10);
  SwapWrite(h, "XYZ", 3);
  SwapSeek(h, 8);
  char five[5];
  SwapRead(h, five, 5);
  EXPECT_EQ(std::string(five, 5), std::string({data[8], data[9], 'X', 'Y', 'Z'}));
  EXPECT_EQ(HostSize(host), 100004);
  SwapClose(h);
}

TEST_F(SwapStoreTest, NeverWrittenRangesReadAsZeros) {
  SwapHandle* h = SwapCreate(kSwapDisk, 0, 1000000);
  ASSERT_NE(h, nullptr);
  SwapWrite(h, "abc", 3);
  SwapSeek(h, 100);
  SwapWrite(h, "z", 1);  // leaves a hole at 3..99
  // The file is 101 bytes long: "abc" at 0, zeros from 3 to 99, "z" at 100. A read of 4 from 98
  // thus gives two zeros, the z, and one zero for the position behind the end.
  struct Case {
    const char* what;
    int32_t at;
    int32_t count;
    std::string expect;
  } cases[] = {
      {"written, then past the end", 1, 6, std::string("bc\0\0\0\0", 6)},
      {"the hole", 3, 5, std::string(5, '\0')},
      {"across the hole to the last byte and past it", 98, 4, std::string("\0\0z\0", 4)},
      {"wholly past the end", 500, 3, std::string(3, '\0')},
  };
  for (const Case& c : cases) {
    std::string buf(static_cast<std::size_t>(c.count), '\xAA');
    SwapSeek(h, c.at);
    SwapRead(h, buf.data(), c.count);
    EXPECT_EQ(SwapState().SwapError, 0) << c.what;
    EXPECT_EQ(buf, c.expect) << c.what;
  }
  // A read past the end over several chunks: every byte zeroed.
  std::vector<char> big(100000, '\x55');
  SwapSeek(h, 50);
  SwapRead(h, big.data(), 100000);
  EXPECT_EQ(SwapState().SwapError, 0);
  // The read starts at 50, so the "z" at 100 lands at index 50. It is cleared afterwards to
  // compare the whole buffer with zeros.
  EXPECT_EQ(big[50], 'z');
  big[50] = 0;
  EXPECT_EQ(big, std::vector<char>(100000, 0));
  // Reading moves the position by the count, past the end too; the file
  // does not grow until something is written there.
  SwapWrite(h, "!", 1);
  // 50 plus the 100000 read puts the "!" at 100050, and the file ends one behind it.
  EXPECT_EQ(HostSize(Path("board/KIVOZQ/~0890745.V13")), 100051);
  SwapClose(h);
}

TEST_F(SwapStoreTest, TransfersMoveInChunksOf32K) {
  // A failure at the nth chunk leaves the chunks before it written.
  struct Case {
    int failAt;
    int64_t size;
  } cases[] = {{1, 0}, {2, 32768}, {3, 65536}, {4, 98304}, {5, 100000}};
  // 100000 bytes are three chunks of 32768 and one of 1696. A failure at the fourth leaves 98304,
  // and a fifth is never reached, so that case succeeds.
  std::vector<char> data = Pattern(100000);
  for (const Case& c : cases) {
    SwapHandle* h = SwapCreate(kSwapDisk, 0, 200000);
    ASSERT_NE(h, nullptr);
    fault::FailNth(fault::Op::Write, c.failAt, platform::kDosDiskFull);
    SwapWrite(h, data.data(), 100000);
    EXPECT_EQ(SwapState().SwapError, c.failAt <= 4 ? kSwapDiskBase + 101 : 0) << c.failAt;
    // "C:\KIVOZQ\" is ten characters long; what follows is the name in the host folder.
    EXPECT_EQ(HostSize(Path("board/KIVOZQ/") + Disk(h)->fileName.substr(10)), c.size) << c.failAt;
    // Drops a failure that is still armed, as in the last case, where no fifth write came to use
    // it.
    fault::Reset();
    SwapClose(h);
  }
}

TEST_F(SwapStoreTest, AFailedReadIsReportedAndZeroFilled) {
  SwapHandle* h = SwapCreate(kSwapDisk, 0, 200000);
  ASSERT_NE(h, nullptr);
  std::vector<char> data = Pattern(100000);
  SwapWrite(h, data.data(), 100000);
  for (int failAt : {1, 2, 4}) {
    SwapSeek(h, 0);
    fault::FailNth(fault::Op::Read, failAt, platform::kDosAccessDenied);
    std::vector<char> back(100000, '\x77');
    SwapRead(h, back.data(), 100000);
    EXPECT_EQ(SwapState().SwapError, kSwapDiskBase + 5) << failAt;
    // Chunks before the failing one arrived whole: 0, 32768 or 98304 bytes for a failure at 1, 2
    // or 4. The rest of the buffer, the failing chunk's part included, must be zeros.
    std::size_t good = static_cast<std::size_t>(failAt - 1) * 32768;
    EXPECT_TRUE(std::equal(back.begin(), back.begin() + static_cast<long>(good), data.begin())) << failAt;
    EXPECT_EQ(std::vector<char>(back.begin() + static_cast<long>(good), back.end()),
              std::vector<char>(100000 - good, 0))
        << failAt;
    fault::Reset();
  }
  SwapClose(h);
}

TEST_F(SwapStoreTest, TheLimitHoldsAtTheTopOfThe32BitRange) {
  constexpr int32_t kTop = std::numeric_limits<int32_t>::max();
  SwapHandle* h = SwapCreate(kSwapDisk, 0, kTop);
  ASSERT_NE(h, nullptr);
  // Seeking to the limit itself is allowed; it is the write behind it that is refused.
  SwapSeek(h, kTop);
  EXPECT_EQ(SwapState().SwapError, 0);
  // position + count passes 2^31: in 32 bits it would come out negative
  // and slip under the limit.
  SwapWrite(h, "ab", 2);
  EXPECT_EQ(SwapState().SwapError, kSwapDiskBeyondMax);
  SwapSeek(h, kTop - 2);
  // The end, kTop - 2 + 2, equals the limit, and a write may reach that far.
  SwapWrite(h, "ab", 2);
  EXPECT_EQ(SwapState().SwapError, 0);
  char back[3] = {'x', 'x', 'x'};
  SwapSeek(h, kTop - 2);
  // This read ends one past the limit as well and is still no error: the limit does not stop
  // reads, and the extra byte comes back as zero.
  SwapRead(h, back, 3);  // one byte past the end of the file
  EXPECT_EQ(SwapState().SwapError, 0);
  EXPECT_EQ(std::string(back, 3), std::string("ab\0", 3));
  SwapClose(h);
}

// ---------------------------------------------------------------- program exit

TEST_F(SwapStoreTest, TheExitChainErasesSwapFilesInTmpToo) {
  Dir("tmp");
  std::vector<SwapHandle*> handles;
  for (int i = 0; i < 3; ++i) handles.push_back(SwapCreate(kSwapDisk, 0, 1000));
  // Set after three stores exist, so the fourth file goes elsewhere. Each file has to be erased by
  // the path it was made under, not by where TMP points at exit.
  setenv("TMP", Path("tmp").c_str(), 1);
  handles.push_back(SwapCreate(kSwapDisk, 0, 1000));
  for (SwapHandle* h : handles) {
    ASSERT_NE(h, nullptr);
    SwapWrite(h, "some bytes", 10);
  }
  EXPECT_EQ(Listing("board/KIVOZQ").size(), 3u);
  EXPECT_EQ(Listing("tmp").size(), 1u);
  platform::RunExitChain();
  EXPECT_EQ(Listing("board/KIVOZQ"), std::vector<std::string>{});
  EXPECT_EQ(Listing("tmp"), std::vector<std::string>{});
  // The handles are the program's to free; their stores are gone.
  for (SwapHandle* h : handles) delete h;
  // A store made after the chain ran is erased by the next run.
  SwapHandle* late = SwapCreate(kSwapDisk, 0, 1000);
  ASSERT_NE(late, nullptr);
  platform::RunExitChain();
  EXPECT_EQ(Listing("tmp"), std::vector<std::string>{});
  delete late;
}

TEST_F(SwapStoreTest, ExitHandlerIsInstalledOnceAtTheFirstCreate) {
  EXPECT_EQ(platform::RuntimeState().ExitProc, nullptr);
  SwapHandle* a = SwapCreate(kSwapDisk, 0, 10);
  ASSERT_NE(a, nullptr);
  platform::ExitProcedure installed = platform::RuntimeState().ExitProc;
  EXPECT_NE(installed, nullptr);
  SwapClose(a);
  SwapHandle* b = SwapCreate(kSwapDisk, 0, 10);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(platform::RuntimeState().ExitProc, installed);
  // Only b is open by now, and its file is erased without SwapClose; just the handle is left to
  // delete.
  platform::RunExitChain();
  EXPECT_EQ(Listing("board/KIVOZQ"), std::vector<std::string>{});
  delete b;
}
