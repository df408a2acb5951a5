// The transfer engine's file side: the send and receive windows, the
// existing-file policy, the mask walk and the header date conversions.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos/file.h"
#include "platform/dos/path.h"
#include "services/system/paths.h"
#include "services/transfer/files.h"
#include "services/transfer/xmodem.h"
#include "tests/services/transfer/transfer_test_support.h"

using namespace services;
using xfertest::MemoryPort;
using xfertest::Pattern;

namespace {

class TransferFilesTest : public xfertest::TransferTest {
 protected:
  // Declared before the engine, which keeps its address: members are built in this order and
  // destroyed in reverse, so the port outlives the engine.
  MemoryPort port;
  XmodemTransfer engine{&port, false, false};

  // Reads the file block by block from FilePos 0 in blocks of len, as the
  // sender does; each read's (count, last) and the data of every block.
  std::vector<std::pair<uint16_t, bool>> ReadAll(uint16_t len, std::string& data) {
    std::vector<std::pair<uint16_t, bool>> reads;
    std::vector<uint8_t> block(len);
    engine.FilePos = 0;
    // The limit ends the loop if the last block is never reported.
    for (int i = 0; i < 1000; ++i) {
      // The count goes in as the block length and comes back as the number of real file bytes, so
      // it must be set again before each read.
      uint16_t count = len;
      bool last = engine.ReadFileBlock(block.data(), count);
      reads.emplace_back(count, last);
      // The whole block is kept, not just count bytes, so that the padding can be checked too.
      data.append(reinterpret_cast<const char*>(block.data()), len);
      if (last) break;
      engine.FilePos += len;
    }
    return reads;
  }
};

TEST_F(TransferFilesTest, OctalTextsOfTheHeaderDate) {
  EXPECT_EQ(LongToOctal(1), "000000000001");
  EXPECT_EQ(LongToOctal(0), "000000000000");
  EXPECT_EQ(LongToOctal(631152000), "004547516600");
  // The 32 one-bits make ten sevens with a 3 in front for the top two bits; the leading zero fills
  // the text to twelve digits.
  EXPECT_EQ(LongToOctal(-1), "037777777777");  // shifted as unsigned

  struct Case {
    const char* text;
    int32_t value;
  } cases[] = {
      {" 000000000017 ", 15},
      {"8", 0},
      {"", 0},
      {"0", 0},
      {"000000000000", 0},
      {"12a", 0},
      {"-7", 0},
      {"004547516600", 631152000},
      // Eleven digits: the dates senders give today (2^30 s is 2004-01-10).
      {"10000000000", 1073741824},
      {"14573545470", 1710148408},
      {"17777777777", 2147483647},
      {"20000000000", 0},    // beyond 31 bits
      {"100000000000", 0},   // twelve significant digits
  };
  // Text that is no octal number gives 0, the same answer as a real zero, so a caller can't tell
  // the two apart. Spaces around the digits are allowed: " 000000000017 " is 1 * 8 + 7 = 15.
  for (const Case& c : cases) EXPECT_EQ(OctalToLong(c.text), c.value) << '"' << c.text << '"';
  EXPECT_EQ(TrimNumberText("  0012 \r\n"), "12");
  // Leading zeros go along with the blanks, so a text of zeros becomes empty.
  EXPECT_EQ(TrimNumberText("000"), "");
  for (int32_t v : {1, 15, 631152000, 1073741824, 2147483647}) EXPECT_EQ(OctalToLong(LongToOctal(v)), v) << v;
}

TEST_F(TransferFilesTest, DosDatesAndSecondsSince1970BothWays) {
  auto pack = [](int y, int mo, int d, int h, int mi, int s) {
    return static_cast<int32_t>(platform::PackDosDateTime(y, mo, d, h, mi, s));
  };
  EXPECT_EQ(DosTimeToUnixSeconds(pack(1980, 1, 1, 0, 0, 0)), 315532800);
  EXPECT_EQ(DosTimeToUnixSeconds(pack(1990, 1, 1, 0, 0, 0)), 631152000);
  EXPECT_EQ(DosTimeToUnixSeconds(pack(2024, 3, 11, 9, 13, 28)), 1710148408);
  EXPECT_EQ(UnixSecondsToDosTime(631152000), pack(1990, 1, 1, 0, 0, 0));
  EXPECT_EQ(UnixSecondsToDosTime(1710148408), pack(2024, 3, 11, 9, 13, 28));
  // DOS times count in steps of two seconds, so only even seconds can come back unchanged; these
  // dates take in a leap day and the end of a year.
  for (int32_t p : {pack(2000, 2, 29, 23, 59, 58), pack(1999, 12, 31, 23, 59, 58), pack(2037, 6, 1, 12, 0, 0)})
    EXPECT_EQ(UnixSecondsToDosTime(DosTimeToUnixSeconds(p)), p);
  // A packed value that is no date gives no seconds.
  EXPECT_EQ(DosTimeToUnixSeconds(0), 0);
  // Before 1980 there is no DOS date: the first one stands for the moment
  // as a whole (1973-03-03 09:46:40, 1979-12-31 23:59:59).
  EXPECT_EQ(UnixSecondsToDosTime(100000000), pack(1980, 1, 1, 0, 0, 0));
  EXPECT_EQ(UnixSecondsToDosTime(315532799), pack(1980, 1, 1, 0, 0, 0));
  EXPECT_EQ(UnixSecondsToDosTime(1), pack(1980, 1, 1, 0, 0, 0));
  EXPECT_EQ(UnixSecondsToDosTime(315532800), pack(1980, 1, 1, 0, 0, 0));
  EXPECT_EQ(UnixSecondsToDosTime(315532802), pack(1980, 1, 1, 0, 0, 2));

  // Local time is now two hours ahead: 02:00 on the DOS clock and midnight in seconds since 1970
  // are the same moment. One conversion takes the hours off, the other adds them.
  TransferFilesState().TimeZoneHours = 2;
  EXPECT_EQ(DosTimeToUnixSeconds(pack(1990, 1, 1, 2, 0, 0)), 631152000);
  EXPECT_EQ(UnixSecondsToDosTime(631152000), pack(1990, 1, 1, 2, 0, 0));
}

// The file is read through a window of 8192 bytes. A window that comes up short shows where the
// file ends, so the second block of a 256-byte file is already reported as the last. A full window
// shows no end: 8192 bytes need a ninth read with count 0, and 9000 bytes leave 808 for it.
TEST_F(TransferFilesTest, SendWindowCountsAndPadsTheLastBlock) {
  struct Case {
    std::size_t size;
    uint16_t len;
    std::vector<std::pair<uint16_t, bool>> reads;
  } cases[] = {
      {0, 128, {{0, true}}},
      {300, 128, {{128, false}, {128, false}, {44, true}}},
      {256, 128, {{128, false}, {128, true}}},
      // A file that fills the window exactly: the end shows on the next read.
      {8192, 1024, {{1024, false}, {1024, false}, {1024, false}, {1024, false}, {1024, false}, {1024, false},
                    {1024, false}, {1024, false}, {0, true}}},
      {9000, 1024, {{1024, false}, {1024, false}, {1024, false}, {1024, false}, {1024, false}, {1024, false},
                    {1024, false}, {1024, false}, {808, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    std::string content = Pattern(c.size, static_cast<unsigned>(c.size));
    board.Write("SEND.DAT", content);
    engine.FileName = "SEND.DAT";
    engine.OpenFileToSend();
    ASSERT_EQ(LinkState().LinkStatus, 0);
    EXPECT_EQ(engine.FileSize, static_cast<int32_t>(c.size));
    std::string data;
    EXPECT_EQ(ReadAll(c.len, data), c.reads);
    ASSERT_GE(data.size(), content.size());
    EXPECT_EQ(data.substr(0, content.size()), content);
    // The rest of the last block is filled with 0x1A, the DOS end-of-file character. 300 bytes go
    // out as three blocks of 128, so 84 of the 384 bytes are padding.
    EXPECT_EQ(data.substr(content.size()), std::string(data.size() - content.size(), '\x1A'));
    engine.CloseFileSent();
    EXPECT_EQ(engine.FileOpen, 0);
    // Closing also frees the window, which the next open allocates again.
    EXPECT_EQ(engine.FileBuffer, nullptr);
  }
}

TEST_F(TransferFilesTest, SendWindowServesBlocksOutOfOrderAndAcrossItsEnd) {
  std::string content = Pattern(30000, 7);
  board.Write("BIG.DAT", content);
  engine.FileName = "BIG.DAT";
  engine.OpenFileToSend();
  ASSERT_EQ(LinkState().LinkStatus, 0);
  uint8_t block[1024];
  // Forward, back (a resend), across the window's end, far ahead, back.
  for (int32_t pos : {0, 1024, 512, 8000, 7900, 16384, 29500, 100, 28976}) {
    SCOPED_TRACE(pos);
    // FilePos alone selects the block. The one at 8000 ends at 9024, beyond the first 8192 bytes,
    // so it can't be served from the first window alone.
    engine.FilePos = pos;
    uint16_t count = 1024;
    bool last = engine.ReadFileBlock(block, count);
    std::size_t real = std::min<std::size_t>(1024, content.size() - static_cast<std::size_t>(pos));
    // A block that ends exactly at the end of the file is the last one although it is full: 28976
    // + 1024 = 30000.
    EXPECT_EQ(last, pos + 1024 >= 30000);
    EXPECT_EQ(count, real);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block), real), content.substr(static_cast<std::size_t>(pos), real));
  }
  engine.CloseFileSent();
}

TEST_F(TransferFilesTest, OpeningTheFileToSendFails) {
  board.Write("RO.DAT", "read only");
  chmod(board.Path("RO.DAT").c_str(), 0444);
  struct Case {
    const char* name;
    platform::fault::Op op;
    int allocation;
    uint16_t status;
  } cases[] = {
      {"", platform::fault::Op::Any, 0, link::kNoFile},
      {"MISSING.DAT", platform::fault::Op::Any, 0, 2},
      {"NODIR\\X.DAT", platform::fault::Op::Any, 0, 3},
      {"RO.DAT", platform::fault::Op::Open, 0, 5},
      {"RO.DAT", platform::fault::Op::Any, 1, link::kNoMemory},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The third argument is the DOS error the failing call reports; here 5, access denied, has to
    // reach LinkStatus unchanged.
    if (c.op == platform::fault::Op::Open) platform::fault::FailNth(c.op, 1, 5);
    platform::FailNthAllocation(c.allocation);
    engine.FileName = c.name;
    engine.OpenFileToSend();
    EXPECT_EQ(LinkState().LinkStatus, c.status);
    // A failed open leaves neither an open file nor a buffer, so there is nothing to close before
    // the next try.
    EXPECT_EQ(engine.FileOpen, 0);
    EXPECT_EQ(engine.FileBuffer, nullptr);
    platform::fault::Reset();
  }
  // Sending needs only reading: a read-only file goes.
  engine.FileName = "RO.DAT";
  engine.OpenFileToSend();
  EXPECT_EQ(LinkState().LinkStatus, 0);
  EXPECT_EQ(engine.FileSize, 9);
  engine.CloseFileSent();
}

TEST_F(TransferFilesTest, AReadErrorEndsTheFileWithTheError) {
  board.Write("SEND.DAT", Pattern(20000));
  engine.FileName = "SEND.DAT";
  engine.OpenFileToSend();
  ASSERT_EQ(LinkState().LinkStatus, 0);
  // Armed after the open, so it hits the first read that fills the window.
  platform::fault::FailNth(platform::fault::Op::Read, 1, 5);
  uint8_t block[128];
  uint16_t count = 128;
  // The answer is true on an error as well, which ends the sender's loop. Only LinkStatus tells a
  // broken file from a finished one.
  EXPECT_TRUE(engine.ReadFileBlock(block, count));
  EXPECT_EQ(count, 0);
  EXPECT_EQ(LinkState().LinkStatus, 5);
  engine.CloseFileSent();
}

TEST_F(TransferFilesTest, ReceiveWindowWritesEveryBlockOnce) {
  std::string content = Pattern(20000, 3);
  engine.FileName = "RECV.DAT";
  engine.CreateReceivedFile();
  ASSERT_EQ(LinkState().LinkStatus, 0);
  engine.FilePos = 0;
  for (std::size_t pos = 0; pos < content.size(); pos += 1024) {
    // The last block may be short: 20000 bytes are 19 blocks of 1024 and one of 544.
    uint16_t n = static_cast<uint16_t>(std::min<std::size_t>(1024, content.size() - pos));
    // WriteFileBlock answers true on failure, the opposite of PlaceReceivedFile.
    ASSERT_FALSE(engine.WriteFileBlock(reinterpret_cast<const uint8_t*>(content.data() + pos), n));
    // Writing does not move FilePos; the caller moves it once the block has been taken.
    engine.FilePos += n;
  }
  // The close writes out what is still in the window: 20000 bytes do not fill a whole number of
  // windows.
  engine.CloseReceivedFile();
  EXPECT_EQ(LinkState().LinkStatus, 0);
  EXPECT_EQ(engine.FileSize, 20000);
  EXPECT_EQ(engine.FileOpen, 0);
  EXPECT_EQ(engine.FileBuffer, nullptr);
  EXPECT_TRUE(engine.PlaceReceivedFile());
  EXPECT_EQ(board.Read("RECV.DAT"), content);
}

TEST_F(TransferFilesTest, ReceiveWindowTakesARewrittenBlock) {
  std::string content = Pattern(3000, 4);
  engine.FileName = "RECV.DAT";
  engine.CreateReceivedFile();
  ASSERT_EQ(LinkState().LinkStatus, 0);
  std::string junk(1024, 'x');
  // Bytes must land at FilePos and not behind the last ones written. Going back to 1024 therefore
  // replaces the junk, and the file still ends at 3000.
  auto write = [&](int32_t pos, const std::string& bytes) {
    engine.FilePos = pos;
    EXPECT_FALSE(engine.WriteFileBlock(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint16_t>(bytes.size())));
    engine.FilePos = pos + static_cast<int32_t>(bytes.size());
  };
  write(0, content.substr(0, 1024));
  write(1024, junk);
  write(1024, content.substr(1024, 1024));  // sent again, now right
  write(2048, content.substr(2048));
  engine.CloseReceivedFile();
  EXPECT_TRUE(engine.PlaceReceivedFile());
  EXPECT_EQ(board.Read("RECV.DAT"), content);
}

TEST_F(TransferFilesTest, ReceiveWindowReportsDiskErrors) {
  engine.FileName = "RECV.DAT";
  engine.CreateReceivedFile();
  ASSERT_EQ(LinkState().LinkStatus, 0);
  // Armed after the file was created, so the first write to disk fails, not the first block handed
  // over.
  platform::fault::FailNth(platform::fault::Op::Write, 1, 101);
  std::string block(1024, 'a');
  bool failed = false;
  engine.FilePos = 0;
  for (int i = 0; i < 9 && !failed; ++i) {
    failed = engine.WriteFileBlock(reinterpret_cast<const uint8_t*>(block.data()), 1024);
    if (!failed) engine.FilePos += 1024;
  }
  // The window is flushed when the ninth block no longer fits.
  EXPECT_TRUE(failed);
  // Eight blocks of 1024 fill the window. The ninth forces the flush that fails, and FilePos stays
  // at 8192 because the block was not taken.
  EXPECT_EQ(engine.FilePos, 8192);
  EXPECT_EQ(LinkState().LinkStatus, 101);
  engine.CloseReceivedFile();

  // An engine that has opened no file refuses the block and gives a status of its own.
  XmodemTransfer closed(&port, false, false);
  EXPECT_TRUE(closed.WriteFileBlock(reinterpret_cast<const uint8_t*>(block.data()), 128));
  EXPECT_EQ(LinkState().LinkStatus, link::kFileNotOpen);
}

TEST_F(TransferFilesTest, ReceiveWindowHoldsTheSenderOffWithRtsWhileWriting) {
  for (bool rtsFlow : {false, true}) {
    SCOPED_TRACE(rtsFlow);
    // The port is shared by both passes, so the levels of the first must be cleared.
    port.rtsLevels.clear();
    // These settings decide which level holds the sender off. Without RTS flow control RTS goes
    // false for the write and then true; with it the two levels are the other way round.
    port.PortStateRecord().McrFlowBits = rtsFlow ? 0x02 : 0;
    port.PortStateRecord().FlowOptions = rtsFlow ? 0x20 : 0;
    engine.Options = kOptionRtsOnWrite;
    engine.FileName = "RTS.DAT";
    engine.ExistingFilePolicy = 2;
    engine.CreateReceivedFile();
    ASSERT_EQ(LinkState().LinkStatus, 0);
    std::string block(1024, 'r');
    engine.FilePos = 0;
    // Eight blocks fill the window and the ninth makes it flush, which gives exactly one hold and
    // one release.
    for (int i = 0; i < 9; ++i) {
      ASSERT_FALSE(engine.WriteFileBlock(reinterpret_cast<const uint8_t*>(block.data()), 1024));
      engine.FilePos += 1024;
    }
    engine.CloseReceivedFile();
    // One flush inside the blocks; the close writes without the rule.
    EXPECT_EQ(port.rtsLevels, (std::vector<bool>{rtsFlow, !rtsFlow}));
  }
}

// Policy 0 refuses a name that exists, policy 1 puts a "$" in place of the first letter of the
// name, and policy 2 replaces the file. A refusal is a warning added to the status code, not a
// plain error.
TEST_F(TransferFilesTest, ExistingFilePolicy) {
  struct Case {
    uint8_t policy;
    bool dollarExists;
    uint16_t status;
    const char* written;  // the name the new file got, or "" when refused
  } cases[] = {
      {0, false, kWarning + link::kRefusedExisting, ""},
      {1, false, 0, "SUB\\$EPORT.TXT"},
      // The other name is taken as well: nothing is overwritten.
      {1, true, kWarning + link::kRefusedExisting, ""},
      {2, false, 0, "SUB\\REPORT.TXT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.policy));
    // Each case starts from the same files, since the ones before may have replaced the report or
    // left a renamed copy.
    board.Write("SUB/REPORT.TXT", "old report");
    std::remove(board.Path("SUB/$EPORT.TXT").c_str());
    if (c.dollarExists) board.Write("SUB/$EPORT.TXT", "older report");
    std::vector<uint16_t> seen;
    // The hook is a lambda without captures, so the list reaches it through HookData.
    engine.HookData = &seen;
    engine.StatusHook = [](TransferEngine& e, bool, bool) {
      static_cast<std::vector<uint16_t>*>(e.HookData)->push_back(LinkState().LinkStatus);
    };
    engine.ExistingFilePolicy = c.policy;
    engine.FileName = "SUB\\REPORT.TXT";
    engine.CreateReceivedFile();
    EXPECT_EQ(LinkState().LinkStatus, c.status);
    if (*c.written == 0) {
      EXPECT_EQ(engine.FileOpen, 0);
      EXPECT_EQ(engine.FileBuffer, nullptr);
      // A refusal shows in LinkStatus only; the status hook is not called for it.
      EXPECT_TRUE(seen.empty());
      EXPECT_EQ(board.Read("SUB/REPORT.TXT"), "old report");
      if (c.dollarExists) {
        EXPECT_EQ(board.Read("SUB/$EPORT.TXT"), "older report");
      }
      continue;
    }
    // A rename changes FileName itself, so whatever reads it later sees the name really used.
    EXPECT_EQ(engine.FileName, c.written);
    engine.FilePos = 0;
    engine.WriteFileBlock(reinterpret_cast<const uint8_t*>("new"), 3);
    engine.FilePos = 3;
    engine.CloseReceivedFile();
    EXPECT_TRUE(engine.PlaceReceivedFile());
    if (c.policy == 1) {
      // The rename is reported to the hook once, as a warning, while LinkStatus is 0 again when
      // the call returns.
      EXPECT_EQ(seen, (std::vector<uint16_t>{kWarning + link::kRenamed}));
      EXPECT_EQ(board.Read("SUB/REPORT.TXT"), "old report");
      EXPECT_EQ(board.Read("SUB/$EPORT.TXT"), "new");
    } else {
      EXPECT_EQ(board.Read("SUB/REPORT.TXT"), "new");
    }
  }
  // The engine lives longer than the list the hook writes to, so the recording hook must not stay
  // installed.
  engine.StatusHook = DefaultStatusHook;
}

// Only a complete file is put under the received name: until then the
// reception writes a work file beside it.
TEST_F(TransferFilesTest, AReceivedFileTakesItsNameOnlyWhenPlaced) {
  struct stat st{};
  // Goes through a reception up to the close but does not place the file, so the work file is
  // complete and still under its own name.
  auto receive = [&](const char* name, uint8_t policy) {
    engine.FileName = name;
    engine.ExistingFilePolicy = policy;
    engine.CreateReceivedFile();
    EXPECT_EQ(LinkState().LinkStatus, 0);
    engine.FilePos = 0;
    engine.WriteFileBlock(reinterpret_cast<const uint8_t*>("fresh"), 5);
    engine.FilePos = 5;
    engine.CloseReceivedFile();
  };
  board.Write("IN/KEEP.TXT", "older");
  receive("IN\\KEEP.TXT", 2);
  // Beside the file, new, for its owner only, passed by folder scans.
  ASSERT_FALSE(engine.WorkName.empty());
  EXPECT_EQ(DirectoryPart(engine.WorkName), "IN");
  // The first three characters, "IN\", are cut off because the host path needs a forward slash
  // there.
  std::string work = board.Path("IN/" + engine.WorkName.substr(3));
  ASSERT_EQ(stat(work.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  platform::SearchRec rec;
  // The attributes 0x27 also ask for hidden and system files, so the work file must stay out of
  // the list even then.
  EXPECT_EQ(platform::FindFirst("IN\\*.*", 0x27, rec), 0);
  EXPECT_EQ(rec.name, "KEEP.TXT");
  // The older file is the one and only entry.
  EXPECT_EQ(platform::FindNext(rec), platform::kDosNoMoreFiles);
  EXPECT_EQ(board.Read("IN/KEEP.TXT"), "older");
  // A reception that fails leaves the older file as it was, and no trace.
  engine.DiscardReceivedFile();
  EXPECT_TRUE(engine.WorkName.empty());
  EXPECT_NE(stat(work.c_str(), &st), 0);
  EXPECT_EQ(board.Read("IN/KEEP.TXT"), "older");

  // Placed: the file replaces the older one, readable as a new file is.
  receive("IN\\KEEP.TXT", 2);
  EXPECT_TRUE(engine.PlaceReceivedFile());
  EXPECT_EQ(board.Read("IN/KEEP.TXT"), "fresh");
  ASSERT_EQ(stat(board.Path("IN/KEEP.TXT").c_str(), &st), 0);
  // The work file was open to its owner only, so placing it has to widen its mode from 0600 to
  // 0644.
  EXPECT_EQ(st.st_mode & 0777, 0644u);

  // A name that was free at the start but is taken at the end is not
  // overwritten unless the policy says so.
  receive("IN\\LATE.TXT", 0);
  board.Write("IN/LATE.TXT", "came meanwhile");
  EXPECT_FALSE(engine.PlaceReceivedFile());
  // Here the refusal is the bare code, without the warning added when the name is already taken at
  // creation.
  EXPECT_EQ(LinkState().LinkStatus, link::kRefusedExisting);
  EXPECT_EQ(board.Read("IN/LATE.TXT"), "came meanwhile");

  // The rename fails: the work file goes, and the error is told.
  receive("IN\\NEW.TXT", 0);
  // Armed after the reception, so it is the step that gives the file its name that fails.
  platform::fault::FailNth(platform::fault::Op::Create, 1, 5);
  EXPECT_FALSE(engine.PlaceReceivedFile());
  EXPECT_EQ(LinkState().LinkStatus, 5);
  EXPECT_FALSE(board.Exists("IN/NEW.TXT"));

  // An engine that goes with its work file open takes the file along.
  {
    // The inner scope destroys this engine before the check, with its file neither closed nor
    // placed.
    XmodemTransfer x(&port, false, false);
    x.FileName = "IN\\GONE.TXT";
    x.CreateReceivedFile();
    ASSERT_EQ(LinkState().LinkStatus, 0);
  }
  EXPECT_FALSE(board.Exists("IN/GONE.TXT"));
  std::size_t left = 0;
  // Counts the host's own directory entries, because a DOS search passes over work files and would
  // miss one left behind.
  for (const auto& entry : std::filesystem::directory_iterator(board.Path("IN"))) {
    (void)entry;
    ++left;
  }
  EXPECT_EQ(left, 2u);  // KEEP.TXT and LATE.TXT
}

TEST_F(TransferFilesTest, CreatingTheReceivedFileFails) {
  board.Write("RO.TXT", "keep");
  chmod(board.Path("RO.TXT").c_str(), 0444);
  // With this policy a writable file would make the new one "$O.TXT"; the check for that name
  // below proves that no rename was tried.
  engine.ExistingFilePolicy = 1;
  // A read-only file of the name fails the reception instead of being renamed.
  engine.FileName = "RO.TXT";
  engine.CreateReceivedFile();
  EXPECT_EQ(LinkState().LinkStatus, 5);
  EXPECT_EQ(engine.FileBuffer, nullptr);
  EXPECT_FALSE(board.Exists("$O.TXT"));

  engine.FileName = "NODIR\\NEW.TXT";
  engine.CreateReceivedFile();
  // DOS error 3 is "path not found": the missing folder is not created.
  EXPECT_EQ(LinkState().LinkStatus, 3);

  platform::fault::FailNth(platform::fault::Op::Create, 1, 5);
  engine.FileName = "NEW.TXT";
  engine.CreateReceivedFile();
  EXPECT_EQ(LinkState().LinkStatus, 5);
  EXPECT_EQ(engine.FileOpen, 0);

  platform::FailNthAllocation(1);
  // The name is still NEW.TXT from the step before; this time the memory fails, not the disk.
  engine.CreateReceivedFile();
  EXPECT_EQ(LinkState().LinkStatus, link::kNoMemory);
  EXPECT_FALSE(board.Exists("NEW.TXT"));
}

TEST_F(TransferFilesTest, MaskWalk) {
  board.Write("DATA/A.BIN", "a");
  board.Write("DATA/B.BIN", "b");
  board.Write("DATA/C.TXT", "c");
  // Not empty at the start, so that a failed search can be seen to clear it.
  std::string name = "junk";

  engine.SetFileMask("");
  // This flag makes the next call begin a new search with the mask; without it a call goes on with
  // the search under way.
  engine.FindFirstPending = 1;
  EXPECT_FALSE(NextFileByMask(engine, name));
  EXPECT_EQ(LinkState().LinkStatus, link::kNoMask);

  engine.SetFileMask("NOPE\\*.*");
  engine.FindFirstPending = 1;
  EXPECT_FALSE(NextFileByMask(engine, name));
  EXPECT_EQ(LinkState().LinkStatus, link::kMaskPathNotFound);
  EXPECT_EQ(name, "");

  engine.SetFileMask("DATA\\*.XYZ");
  engine.FindFirstPending = 1;
  EXPECT_FALSE(NextFileByMask(engine, name));
  // A good folder without a matching file has its own status, apart from a missing mask and a
  // missing folder.
  EXPECT_EQ(LinkState().LinkStatus, link::kNoMatch);

  engine.SetFileMask("DATA\\*.BIN");
  engine.FindFirstPending = 1;
  std::vector<std::string> names;
  while (engine.NextFileName(name)) names.push_back(name);
  // The names carry the folder of the mask, so they can be opened as they are.
  EXPECT_EQ(names, (std::vector<std::string>{"DATA\\A.BIN", "DATA\\B.BIN"}));
  // Running out of names after at least one match is the normal end and leaves status 0, unlike a
  // mask that matched nothing. Asking again gives the same answer.
  EXPECT_EQ(LinkState().LinkStatus, 0);
  EXPECT_FALSE(engine.NextFileName(name));
  EXPECT_EQ(LinkState().LinkStatus, 0);

  engine.SetFileMask(std::string(100, 'M'));
  // A mask that is too long is cut to the limit, not refused.
  EXPECT_EQ(engine.FileMask.size(), kFileNameMax);
}

}  // namespace
