// YMODEM: the header block both ways, the name a received file is given,
// batches between two engines over an in-memory cable, and the receiver
// against a scripted sender.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos/file.h"
#include "platform/dos/path.h"
#include "services/transfer/files.h"
#include "services/transfer/ymodem.h"
#include "tests/services/transfer/transfer_test_support.h"

using namespace services;
using xfertest::MakeBlock;
using xfertest::MakeHeader;
using xfertest::MemoryPort;
using xfertest::Pattern;

namespace {

// Drives the YMODEM engines step by step and checks the exact bytes on the line, the files left in
// the board folder, and the status and log codes. The header builder, the header parser and the
// name mapping are tested from tables. Whole batches run two engines over a cable, while single
// faults are staged by feeding a memory port by hand. Results meet in shared state: LinkState()
// holds the outcome, and the log hook appends to g_logs, which the base SetUp empties.
// YmodemReceiveTest builds on YmodemTest, so its SetUp runs the base one first.
const std::string kAckS(1, '\x06'), kNakS(1, '\x15'), kEotS(1, '\x04');
const std::string kCancelSequence = "\x18\x18\x18\x08\x08\x08";

// The engine carries packed DOS dates as int32_t, while the file calls take uint32_t, hence the
// casts back in the tests. The year since 1980 sits in the top seven bits, so the value stays
// positive up to 2043.
int32_t Pack(int y, int mo, int d, int h, int mi, int s) {
  return static_cast<int32_t>(platform::PackDosDateTime(y, mo, d, h, mi, s));
}

// The log hook gets no user pointer, so its codes go to a global. One list serves whichever engine
// has the hook, which is why the tests with two engines hook just the sender.
std::vector<uint16_t> g_logs;
void RecordLog(TransferEngine&, uint16_t code) { g_logs.push_back(code); }
// The cast is unchecked: data must point to a std::vector<uint16_t>. The receiver fixture points
// UserData at its warnings member for this. The code arrives by reference and is left as it is.
void RecordError(void* data, uint16_t& code) { static_cast<std::vector<uint16_t>*>(data)->push_back(code); }

class YmodemTest : public xfertest::TransferTest {
 protected:
  void SetUp() override {
    TransferTest::SetUp();
    g_logs.clear();
  }
  uint32_t DateOf(const std::string& dosPath) {
    uint32_t packed = 0;
    // EXPECT rather than ASSERT, because ASSERT can only be used in a function returning void.
    EXPECT_EQ(platform::GetFileTime(dosPath, packed), 0) << dosPath;
    return packed;
  }
  // Takes a host path such as OUT/A.BIN for the board and turns it into OUT\A.BIN for the DOS
  // call. The date is set after the write, since writing gives the file a new modification time.
  void WriteDated(const std::string& rel, const std::string& bytes, int32_t packed) {
    board.Write(rel, bytes);
    std::string dos = rel;
    for (char& c : dos) c = c == '/' ? '\\' : c;
    // A failing ASSERT leaves just this helper; the calling test carries on.
    ASSERT_EQ(platform::SetFileTime(dos, static_cast<uint32_t>(packed)), 0);
  }
};

// The counted length depends on the date. With one it runs through the zero after the last field:
// 9 bytes of name and zero, 4 of size, a space, 12 octal digits and a zero make 27. Without one it
// covers the name and its zero alone, 9 for test.dat, although the size digit still follows in the
// block. The literals are split after \0 because a digit right behind it would become part of the
// octal escape.
TEST_F(YmodemTest, HeaderCarriesNameSizeAndDate) {
  struct Case {
    const char* path;
    bool wholePath;
    int32_t size, date;
    std::string fields;
    std::size_t counted;
  } cases[] = {
      {"TEST.DAT", false, 1000, Pack(1990, 1, 1, 0, 0, 0), std::string("test.dat\0" "1000 004547516600", 26), 27},
      {"C:\\DIR\\SUB\\TEST.DAT", false, 5, 0, std::string("test.dat\0" "5", 10), 9},
      {"C:\\DIR\\SUB\\TEST.DAT", true, 5, 0, std::string("c:/dir/sub/test.dat\0" "5", 21), 20},
      {"DATA\\EMPTY", false, 0, Pack(2024, 3, 11, 9, 13, 28), std::string("empty\0" "0 014573545470", 20), 21},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    uint8_t data[1024] = {};
    std::size_t counted = BuildYmodemHeader(data, c.path, c.wholePath, c.size, c.date);
    EXPECT_EQ(counted, c.counted);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), c.fields.size()), c.fields);
    // The block must be zero from the last field to its end, since a receiver takes whatever
    // follows as further fields.
    EXPECT_TRUE(std::all_of(data + c.fields.size(), data + 1024, [](uint8_t b) { return b == 0; }));

    // And read back as a receiver reads it.
    YmodemHeader h = ParseYmodemHeader(data, 128);
    EXPECT_FALSE(h.endOfBatch);
    EXPECT_EQ(h.size, c.size);
    EXPECT_EQ(h.dateGiven, c.date != 0);
    if (c.date != 0) {
      // The header holds Unix seconds in octal and the caller gave a packed DOS date, so the
      // comparison goes through the conversion back to DOS form.
      EXPECT_EQ(UnixSecondsToDosTime(h.date), c.date);
    }
  }
}

// Names come back in upper case with backslashes. A malformed size counts as 0 without spoiling
// the date after it: "12x 17" gives size 0 and octal 17, which is 15. A date of 0, or one that is
// not octal such as 9, is reported as given with value 0, unlike a missing one. A size too large
// for int32_t also becomes 0.
TEST_F(YmodemTest, HeaderFieldsAsReceived) {
  struct Case {
    std::string data;
    const char* name;
    int32_t size;
    bool dateGiven;
    int32_t date;
  } cases[] = {
      {std::string("file.txt\0" "1234 14573545470 100644 0 1 1234", 41), "FILE.TXT", 1234, true, 1710148408},
      {std::string("SUB/Dir/File.Txt\0" "77", 19), "SUB\\DIR\\FILE.TXT", 77, false, 0},
      {std::string("a\0", 2), "A", 0, false, 0},
      {std::string("a\0" "12x 17", 8), "A", 0, true, 15},
      {std::string("a\0" "5 0", 5), "A", 5, true, 0},
      {std::string("a\0" "5 9", 5), "A", 5, true, 0},
      {std::string("a\0" "99999999999", 13), "A", 0, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string block = c.data;
    // The zero fill ends the last field, as the rest of a real block would.
    block.resize(128, '\0');
    YmodemHeader h = ParseYmodemHeader(reinterpret_cast<const uint8_t*>(block.data()), block.size());
    EXPECT_FALSE(h.endOfBatch);
    EXPECT_EQ(h.name, c.name);
    EXPECT_EQ(h.size, c.size);
    EXPECT_EQ(h.dateGiven, c.dateGiven);
    EXPECT_EQ(h.date, c.date);
  }
}

TEST_F(YmodemTest, HeaderWithoutItsZeroBytesIsReadInsideTheBlock) {
  // Exactly the block's bytes on the heap, so reading past them is caught.
  for (std::size_t len : {128u, 1024u}) {
    std::vector<uint8_t> block(len, 'A');
    YmodemHeader h = ParseYmodemHeader(block.data(), block.size());
    // The name stops at 254 characters or at the end of the block, whichever comes first: 128 for
    // the short block, 254 for the long one.
    EXPECT_EQ(h.name, std::string(std::min<std::size_t>(len, 254), 'A'));
    EXPECT_EQ(h.size, 0);
    // An ended name followed by nothing but spaces: the search for the next field must stop at the
    // end of the block, and blanks must not pass for a date.
    std::vector<uint8_t> spaced(len, ' ');
    spaced[0] = 'x';
    spaced[1] = 0;
    h = ParseYmodemHeader(spaced.data(), spaced.size());
    EXPECT_EQ(h.name, "X");
    EXPECT_FALSE(h.dateGiven);
  }
}

// The first byte alone decides. Neither junk after the first 128 bytes nor fields behind the empty
// name turn the block into a file header, while a single character in front does.
TEST_F(YmodemTest, EndOfBatchIsAHeaderWithoutName) {
  std::vector<uint8_t> block(1024, 0);
  EXPECT_TRUE(ParseYmodemHeader(block.data(), 128).endOfBatch);
  for (std::size_t i = 128; i < 1024; ++i) block[i] = 'j';
  EXPECT_TRUE(ParseYmodemHeader(block.data(), 1024).endOfBatch);
  // As lrzsz ends its batches: fields after the empty name.
  std::memcpy(block.data() + 1, "0 0 0 0 0 0", 11);
  EXPECT_TRUE(ParseYmodemHeader(block.data(), 128).endOfBatch);
  block[0] = 'x';
  EXPECT_FALSE(ParseYmodemHeader(block.data(), 1024).endOfBatch);
}

// Each part of the path is cut to 8.3 form on its own, and characters unfit for a DOS name become
// underscores. ARCHIVE.TAR.GZ keeps its last extension; the rest, ARCHIVE_TAR, is cut to ARCHIVE_.
// A drive letter, a leading backslash, "." and ".." are dropped, but the colon in CON:X belongs to
// no drive letter and becomes an underscore. An empty result means that no usable name is left.
// With folders kept, the receive folder is not put in front.
TEST_F(YmodemTest, ReceivedNamesStayPlainNamesInTheReceiveFolder) {
  struct Case {
    const char* header;
    const char* plain;  // in receive folder IN
    const char* kept;   // with the sender's folders kept
  } cases[] = {
      {"SUB\\DIR\\FILE.TXT", "IN\\FILE.TXT", "SUB\\DIR\\FILE.TXT"},
      {"..\\..\\ETC\\PASSWD", "IN\\PASSWD", "ETC\\PASSWD"},
      {"C:\\AUTOEXEC.BAT", "IN\\AUTOEXEC.BAT", "AUTOEXEC.BAT"},
      {"D:RELATIVE.TXT", "IN\\RELATIVE.TXT", "RELATIVE.TXT"},
      {"\\ABS\\.\\X", "IN\\X", "ABS\\X"},
      {"..", "", ""},
      {"\\", "", ""},
      {"", "", ""},
      {"LONGFILENAME.TEXT", "IN\\LONGFILE.TEX", "LONGFILE.TEX"},
      {"A B?.C*", "IN\\A_B_.C_", "A_B_.C_"},
      {".BASHRC", "IN\\_.BAS", "_.BAS"},
      {"ARCHIVE.TAR.GZ", "IN\\ARCHIVE_.GZ", "ARCHIVE_.GZ"},
      {"NAME.", "IN\\NAME", "NAME"},
      {"CON:X\\Y", "IN\\Y", "CON_X\\Y"},
      {"\x01\x02.\x7F", "IN\\__._", "__._"},
      // A long path: the name at its end is what counts.
      {"A123456789\\B123456789\\C123456789\\D123456789\\E123456789\\F123456789\\G123456789\\H123456789\\END.TXT",
       "IN\\END.TXT", "A1234567\\B1234567\\C1234567\\D1234567\\E1234567\\F1234567\\G1234567\\H1234567\\END.TXT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    EXPECT_EQ(ReceivedFileName(c.header, "IN", false), c.plain);
    EXPECT_EQ(ReceivedFileName(c.header, "IN", true), c.kept);
  }
  // An empty folder adds no separator, and one already ending in a backslash gets no second.
  EXPECT_EQ(ReceivedFileName("F.TXT", "", false), "F.TXT");
  EXPECT_EQ(ReceivedFileName("F.TXT", "C:\\", false), "C:\\F.TXT");
}

struct BatchMode {
  const char* name;
  bool useG;
};

// The seconds in these dates are even because DOS times count in steps of two; an odd second would
// not survive the trip. The sizes include an empty file and one that exactly fills a 1K block.
TEST_F(YmodemTest, LoopbackBatchKeepsNamesSizesAndDates) {
  struct File {
    const char* name;
    std::size_t size;
    int32_t date;
  } files[] = {
      {"A.BIN", 3000, Pack(2001, 2, 3, 4, 5, 6)},
      {"C.TXT", 1024, Pack(2024, 3, 11, 9, 13, 28)},
      {"D.DAT", 1500, Pack(1995, 12, 31, 23, 59, 58)},
      {"EMPTY.DAT", 0, Pack(2010, 6, 7, 8, 9, 10)},
  };
  for (BatchMode m : {BatchMode{"ymodem", false}, BatchMode{"ymodem-g", true}}) {
    SCOPED_TRACE(m.name);
    // Emptied for each mode, so that the second round does not run into the files of the first.
    std::filesystem::remove_all(board.Path("IN"));
    std::filesystem::create_directories(board.Path("IN"));
    for (const File& f : files) WriteDated(std::string("OUT/") + f.name, Pattern(f.size, static_cast<unsigned>(f.size)), f.date);
    xfertest::Cable cable;
    YmodemTransfer* tx = YmodemTransfer::YmodemInit(&cable.a, true, m.useG);
    YmodemTransfer* rx = YmodemTransfer::YmodemInit(&cable.b, true, m.useG);
    ASSERT_NE(tx, nullptr);
    ASSERT_NE(rx, nullptr);
    tx->SetFileMask("OUT\\*.*");
    rx->ReceiveDir = "IN";
    tx->LogHook = RecordLog;
    g_logs.clear();
    xfertest::Side s{tx, true}, r{rx, false};
    ASSERT_TRUE(xfertest::RunPair(s, r));
    EXPECT_EQ(s.status, 0);
    EXPECT_EQ(r.status, 0);
    for (const File& f : files) {
      SCOPED_TRACE(f.name);
      std::string in = std::string("IN/") + f.name;
      EXPECT_EQ(board.Read(in), Pattern(f.size, static_cast<unsigned>(f.size)));
      EXPECT_EQ(DateOf(std::string("IN\\") + f.name), static_cast<uint32_t>(f.date));
    }
    // The sender alone has the log hook, so the eight codes are one pair for each of the four
    // files.
    EXPECT_EQ(g_logs, (std::vector<uint16_t>{4, 5, 4, 5, 4, 5, 4, 5}));
    // Both ends must have released the port and closed the status levels they opened, also after a
    // success.
    EXPECT_EQ(cable.a.State->ProtocolActive, 0);
    EXPECT_EQ(cable.b.State->ProtocolActive, 0);
    EXPECT_EQ(tx->StatusNesting, 0);
    EXPECT_EQ(rx->StatusNesting, 0);
    delete tx;
    delete rx;
  }
}

// A YMODEM-G sender whose receiver asks with "C" has a receiver without G
// mode: the batch goes on as plain YMODEM, each block acknowledged.
TEST_F(YmodemTest, AGSenderAnsweredWithCSendsPlainYmodem) {
  std::filesystem::create_directories(board.Path("IN"));
  for (std::size_t size : {1u, 1000u, 1025u}) {
    SCOPED_TRACE(size);
    board.Write("OUT/F.BIN", Pattern(size, static_cast<unsigned>(size)));
    xfertest::Cable cable;
    // One byte of the first data block is damaged: a sender that streamed
    // would not hear the NAK, and the file would not arrive.
    cable.a.filter = [](uint8_t& b, std::size_t i) {
      // A block with 128 data bytes takes 133 on the line: three in front, the data and a two-byte
      // CRC. Index 400 therefore lies beyond the header block.
      if (i == 400) b ^= 0x20;
      return true;
    };
    YmodemTransfer tx(&cable.a, true, true), rx(&cable.b, true, false);
    tx.SetFileMask("OUT\\F.BIN");
    rx.ReceiveDir = "IN";
    // IN is not emptied between the sizes, so F.BIN from the round before is still there. Policy 2
    // lets the new copy replace it, which the content check below relies on.
    rx.ExistingFilePolicy = 2;
    xfertest::Side s{&tx, true}, r{&rx, false};
    ASSERT_TRUE(xfertest::RunPair(s, r));
    EXPECT_EQ(s.status, 0);
    EXPECT_EQ(r.status, 0);
    // The fallback changes the engine's own mode and kind, not just the way it treats this one
    // file.
    EXPECT_EQ(tx.GMode, 0);
    EXPECT_EQ(tx.ProtocolKind, kKindYmodem);
    EXPECT_EQ(board.Read("IN/F.BIN"), Pattern(size, static_cast<unsigned>(size)));
  }
}

TEST_F(YmodemTest, AFileThatCannotBeOpenedIsSkippedAndReported) {
  std::filesystem::create_directories(board.Path("IN"));
  board.Write("OUT/A.BIN", "first");
  board.Write("OUT/B.BIN", "second");
  xfertest::Cable cable;
  YmodemTransfer tx(&cable.a, true, false), rx(&cable.b, true, false);
  tx.SetFileMask("OUT\\*.BIN");
  tx.LogHook = RecordLog;
  rx.ReceiveDir = "IN";
  // Makes the first open fail with error 5, which hits A.BIN. That file is never announced, so the
  // log shows a failure without a beginning, and the same 5 comes back as the sender's status.
  platform::fault::FailNth(platform::fault::Op::Open, 1, 5);
  xfertest::Side s{&tx, true}, r{&rx, false};
  ASSERT_TRUE(xfertest::RunPair(s, r));
  // The batch went on, but the sender does not call it a success.
  EXPECT_EQ(s.status, 5);
  EXPECT_EQ(r.status, 0);
  EXPECT_FALSE(board.Exists("IN/A.BIN"));
  EXPECT_EQ(board.Read("IN/B.BIN"), "second");
  EXPECT_EQ(g_logs, (std::vector<uint16_t>{kLogSendFailed, kLogSendBegins, kLogSent}));
  // One header, then the end block.
  int headers = 0;
  std::size_t pos = 0;
  xfertest::LineBlock b;
  // A block that is read moves pos past itself; at any other byte, such as an EOT, the scan moves
  // on by one. Counting number 0 finds headers here because the data is far too short for block
  // numbers to wrap round.
  while (pos < cable.a.sent.size()) {
    if (xfertest::ReadLineBlock(cable.a.sent, pos, true, b)) {
      if (b.number == 0) ++headers;
    } else {
      ++pos;
    }
  }
  EXPECT_EQ(headers, 2);
}

// With no match, not even the closing empty header goes out, yet the receiver's "C" must have been
// taken from the input.
TEST_F(YmodemTest, ABatchWithNoFileSendsNoHeader) {
  MemoryPort port;
  YmodemTransfer tx(&port, true, false);
  tx.SetFileMask("*.XYZ");
  tx.BeginSend();
  port.Feed("C");
  // The condition is never true, so it does not end the stepping early. The extra step afterwards
  // checks that a finished engine goes on saying so.
  xfertest::StepUntil(tx, true, [] { return false; });
  EXPECT_EQ(tx.SendStep(), kStepFinished);
  EXPECT_EQ(LinkState().LinkStatus, link::kNoMatch);
  EXPECT_EQ(port.sent, "");
  EXPECT_TRUE(port.input.empty());
}

// A single "C" starts the sender and nothing answers after that. The header goes out six times
// before the sender gives up, and with the end block that makes seven blocks.
TEST_F(YmodemTest, AHeaderWithoutReplyIsSentAgainThenTheBatchEnds) {
  board.Write("A.BIN", "abc");
  MemoryPort port;
  YmodemTransfer tx(&port, true, false);
  tx.SetFileMask("A.BIN");
  tx.BeginSend();
  port.Feed("C");
  xfertest::StepUntil(tx, true, [] { return false; }, 600000);
  EXPECT_EQ(tx.SendStep(), kStepFinished);
  EXPECT_EQ(LinkState().LinkStatus, link::kTooManyErrors);
  std::size_t pos = 0;
  xfertest::LineBlock b;
  std::vector<std::string> blocks;
  while (xfertest::ReadLineBlock(port.sent, pos, true, b)) blocks.push_back(b.data);
  ASSERT_EQ(blocks.size(), 7u);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(blocks[static_cast<std::size_t>(i)].substr(0, 6), std::string("a.bin\0", 6));
  EXPECT_EQ(blocks[6], std::string(128, '\0'));  // the end block still goes
  // Nothing but whole blocks was sent.
  EXPECT_EQ(pos, port.sent.size());
}

TEST_F(YmodemTest, TheReceiverCancelsWhileTheHeaderTravels) {
  board.Write("A.BIN", "abc");
  MemoryPort port;
  YmodemTransfer tx(&port, true, false);
  tx.SetFileMask("A.BIN");
  tx.BeginSend();
  port.Feed("C");
  // 133 bytes are one complete header block, so the cancel arrives after the header has gone out
  // and before any answer to it. Two CAN bytes are enough.
  ASSERT_TRUE(xfertest::StepUntil(tx, true, [&] { return port.sent.size() >= 133; }));
  port.Feed("\x18\x18");
  xfertest::StepUntil(tx, true, [] { return false; });
  EXPECT_EQ(tx.SendStep(), kStepFinished);
  EXPECT_EQ(LinkState().LinkStatus, link::kCancelled);
  // The header went once, then the end block; no data.
  std::size_t pos = 0;
  xfertest::LineBlock b;
  int blocks = 0;
  while (xfertest::ReadLineBlock(port.sent, pos, true, b)) {
    ++blocks;
    EXPECT_EQ(b.number, 0);
  }
  EXPECT_EQ(blocks, 2);
}

// --- The receiver against a scripted sender.

class YmodemReceiveTest : public YmodemTest {
 protected:
  // The base SetUp comes first because it prepares the board and clears g_logs. Folder and hooks
  // are in place before BeginReceive, so nothing reported from there on is missed.
  void SetUp() override {
    YmodemTest::SetUp();
    std::filesystem::create_directories(board.Path("IN"));
    rx = std::make_unique<YmodemTransfer>(&port, true, false, 0);
    rx->ReceiveDir = "IN";
    rx->LogHook = RecordLog;
    port.State->ErrorHook = RecordError;
    port.State->UserData = &warnings;
    rx->BeginReceive();
    ASSERT_EQ(LinkState().LinkStatus, 0);
  }
  // Steps until the receiver has said something new and waits again;
  // returns what it said.
  std::string Hear(int maxMillis = 60000) {
    // Only bytes sent after this point are returned. Say may feed first, because feeding does not
    // step the engine.
    std::size_t mark = port.sent.size();
    uint64_t start = platform::NowMicros();
    for (;;) {
      StepResult r = rx->ReceiveStep();
      if (r == kStepFinished) break;
      if (r == kStepWaiting) {
        // Stopping only at a waiting step lets answers that belong together arrive as one string,
        // such as the ACK and the "C" after a header. The input must be used up as well, or the
        // answer might concern just part of what was fed.
        if (port.sent.size() > mark && port.input.empty()) break;
        platform::AdvanceVirtualClock(1000);
      }
      // The limit is in virtual time. The clock is moved here by 1 ms for each waiting step, so
      // steps that do work do not count against it.
      if (platform::NowMicros() - start > static_cast<uint64_t>(maxMillis) * 1000) break;
    }
    return port.sent.substr(mark);
  }
  std::string Say(const std::string& bytes) {
    port.Feed(bytes);
    return Hear();
  }
  // One file: header, data blocks, EOT.
  void SendFile(const std::string& header, const std::vector<std::string>& blocks) {
    EXPECT_EQ(Hear(), "C");
    // The header gets two answers at once: the ACK for the block, and a new "C" that asks for the
    // data.
    EXPECT_EQ(Say(MakeHeader(header)), kAckS + "C");
    for (const std::string& b : blocks) EXPECT_EQ(Say(b), kAckS);
    // The ACK comes alone; the "C" for the next header is heard by the next call of SendFile or
    // EndBatch.
    EXPECT_EQ(Say(kEotS), kAckS);
  }
  void EndBatch() {
    EXPECT_EQ(Hear(), "C");
    EXPECT_EQ(Say(MakeHeader("")), kAckS);
    xfertest::StepUntil(*rx, false, [] { return false; });
    EXPECT_EQ(rx->ReceiveStep(), kStepFinished);
  }

  // Declared before rx, since members are destroyed in reverse order and the engine holds a
  // pointer to the port.
  MemoryPort port;
  std::unique_ptr<YmodemTransfer> rx;
  std::vector<uint16_t> warnings;
};

TEST_F(YmodemReceiveTest, ThePaddingOfTheLastBlockIsCutAwayByTheAnnouncedSize) {
  std::string a = Pattern(1000, 1), b = Pattern(1024, 2);
  SendFile(std::string("a.dat\0" "1000 14573545470", 22), {MakeBlock(1, a, true, true)});
  SendFile(std::string("b.dat\0" "5000", 10), {MakeBlock(1, b, true, true)});
  EndBatch();
  EXPECT_EQ(LinkState().LinkStatus, 0);
  EXPECT_EQ(board.Read("IN/A.DAT"), a);
  EXPECT_EQ(DateOf("IN\\A.DAT"), static_cast<uint32_t>(UnixSecondsToDosTime(1710148408)));
  // Announced as longer than what came: left as it came.
  EXPECT_EQ(board.Read("IN/B.DAT"), b);
  EXPECT_EQ(g_logs, (std::vector<uint16_t>{kLogReceiveBegins, kLogReceived, kLogReceiveBegins, kLogReceived}));
}

TEST_F(YmodemReceiveTest, AnUnreadableDateIsAWarningAndTheFileKeepsItsOwn) {
  uint32_t before = 0;
  // A file written now shows which date the system gives a new file. Just the upper half, the date
  // without the time, is compared below.
  board.Write("PROBE", "");
  platform::GetFileTime("PROBE", before);
  SendFile(std::string("a.dat\0" "3 9", 9), {MakeBlock(1, "xyz", true, false)});
  EndBatch();
  EXPECT_EQ(LinkState().LinkStatus, 0);
  EXPECT_EQ(board.Read("IN/A.DAT"), "xyz");
  EXPECT_EQ(std::count(warnings.begin(), warnings.end(), kWarning + link::kBadHeaderDate), 1);
  EXPECT_EQ(DateOf("IN\\A.DAT") >> 16, before >> 16);  // today, not 1970
}

// Both names are reduced to their last part inside IN. X.TXT is taken there, so the new file
// becomes $.TXT with one warning; EVIL.EXE meets no older file and adds none.
TEST_F(YmodemReceiveTest, NamesFromTheHeaderCannotLeaveTheReceiveFolder) {
  board.Write("IN/X.TXT", "was here");
  SendFile(std::string("../../x.txt\0" "2", 13), {MakeBlock(1, "ab")});
  SendFile(std::string("C:\\windows\\evil.exe\0" "1", 21), {MakeBlock(1, "e")});
  EndBatch();
  EXPECT_EQ(LinkState().LinkStatus, 0);
  EXPECT_EQ(board.Read("IN/X.TXT"), "was here");
  EXPECT_EQ(board.Read("IN/$.TXT"), "ab");  // the existing file is kept
  EXPECT_EQ(board.Read("IN/EVIL.EXE"), "e");
  EXPECT_FALSE(board.Exists("X.TXT"));
  EXPECT_EQ(std::count(warnings.begin(), warnings.end(), kWarning + link::kRenamed), 1);
}

TEST_F(YmodemReceiveTest, ARepeatedEndOfFileIsAnsweredAndTheBatchGoesOn) {
  SendFile(std::string("a.dat\0" "1", 7), {MakeBlock(1, "a")});
  // Our ACK to that EOT was lost: the sender says it again.
  EXPECT_EQ(Hear(), "C");
  // While a header is awaited, a first EOT gets a NAK and only the second an ACK, unlike the EOT
  // that ends the data in SendFile. After that the receiver asks for a header again.
  EXPECT_EQ(Say(kEotS), kNakS);
  EXPECT_EQ(Say(kEotS), kAckS);
  EXPECT_EQ(Hear(), "C");
  EXPECT_EQ(Say(MakeHeader(std::string("b.dat\0" "1", 7))), kAckS + "C");
  EXPECT_EQ(Say(MakeBlock(1, "b")), kAckS);
  EXPECT_EQ(Say(kEotS), kAckS);
  EndBatch();
  EXPECT_EQ(LinkState().LinkStatus, 0);
  EXPECT_EQ(board.Read("IN/A.DAT"), "a");
  EXPECT_EQ(board.Read("IN/B.DAT"), "b");
}

TEST_F(YmodemReceiveTest, ADamagedHeaderIsAskedForAgain) {
  EXPECT_EQ(Hear(), "C");
  std::string bad = MakeHeader(std::string("a.dat\0" "1", 7));
  // Index 10 is data byte 7 after the three bytes in front, a zero just behind the size digit.
  // Name and size still look right, so it is the block's check that must reveal the damage.
  bad[10] ^= 1;
  EXPECT_EQ(Say(bad), kNakS);
  EXPECT_EQ(Say(MakeHeader(std::string("a.dat\0" "1", 7))), kAckS + "C");
  EXPECT_EQ(Say(MakeBlock(1, "a")), kAckS);
  EXPECT_EQ(Say(kEotS), kAckS);
  EndBatch();
  EXPECT_EQ(LinkState().LinkStatus, 0);
  EXPECT_EQ(board.Read("IN/A.DAT"), "a");
}

TEST_F(YmodemReceiveTest, NoSenderIsATimeOutNotASuccess) {
  xfertest::StepUntil(*rx, false, [] { return false; }, 600000);
  EXPECT_EQ(rx->ReceiveStep(), kStepFinished);
  // Warnings are codes with kWarning added; the remainder leaves the plain code.
  EXPECT_EQ(LinkState().LinkStatus % kWarning, link::kTimeOut);
  // The receiver asks four times with "C" and twice with NAK before it gives up.
  EXPECT_EQ(port.sent, "CCCC\x15\x15");
  EXPECT_EQ(port.State->ProtocolActive, 0);
  EXPECT_EQ(rx->StatusNesting, 0);
}

// A DOS date cannot express a year before 1980, so an earlier moment is raised to the first one it
// can.
TEST_F(YmodemReceiveTest, AHeaderDateBefore1980IsItsFirstMoment) {
  // 100000000 s: 1973-03-03 09:46:40.
  SendFile(std::string("old.dat\0" "3 575360400", 17), {MakeBlock(1, "old", true, false)});
  EndBatch();
  EXPECT_EQ(LinkState().LinkStatus, 0);
  EXPECT_EQ(board.Read("IN/OLD.DAT"), "old");
  EXPECT_EQ(DateOf("IN\\OLD.DAT"), static_cast<uint32_t>(Pack(1980, 1, 1, 0, 0, 0)));
}

// A reception that stops half-way leaves nothing under the file's name,
// and an older file of that name as it was.
TEST_F(YmodemReceiveTest, AReceptionThatFailsLeavesNoPartialFile) {
  for (uint8_t policy : {uint8_t{1}, uint8_t{2}}) {
    SCOPED_TRACE(static_cast<int>(policy));
    board.Write("IN/A.DAT", "older");
    rx->ExistingFilePolicy = policy;
    // The first round uses the reception begun in SetUp. That one has ended by now, so the second
    // needs a clean port and a new start.
    if (policy == 2) {
      port.Reset();
      rx->BeginReceive();
    }
    EXPECT_EQ(Hear(), "C");
    EXPECT_EQ(Say(MakeHeader(std::string("a.dat\0" "5000", 10))), kAckS + "C");
    EXPECT_EQ(Say(MakeBlock(1, Pattern(1024), true, true)), kAckS);
    EXPECT_EQ(Say(MakeBlock(2, Pattern(1024, 2), true, true)), kAckS);
    port.Feed("\x18\x18\x18\x18\x18");
    xfertest::StepUntil(*rx, false, [] { return false; });
    EXPECT_EQ(rx->ReceiveStep(), kStepFinished);
    EXPECT_EQ(LinkState().LinkStatus, link::kCancelled);
    // The log is not cleared between the rounds, hence the look at its last entry.
    EXPECT_EQ(g_logs.back(), kLogReceiveFailed);
    EXPECT_EQ(board.Read("IN/A.DAT"), "older");
    // Listing the whole folder also catches a partial file left under a temporary or changed name.
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(board.Path("IN"))) left.push_back(e.path().filename());
    EXPECT_EQ(left, std::vector<std::string>{"A.DAT"});
  }
}

// The cancel comes in the middle of the data, with 1024 of the 5000 announced bytes received, so
// the file is logged as failed and the status says cancelled.
TEST_F(YmodemReceiveTest, TheSenderCancels) {
  EXPECT_EQ(Hear(), "C");
  EXPECT_EQ(Say(MakeHeader(std::string("a.dat\0" "5000", 10))), kAckS + "C");
  EXPECT_EQ(Say(MakeBlock(1, Pattern(1024), true, true)), kAckS);
  port.Feed("\x18\x18\x18\x18\x18");
  xfertest::StepUntil(*rx, false, [] { return false; });
  EXPECT_EQ(rx->ReceiveStep(), kStepFinished);
  EXPECT_EQ(LinkState().LinkStatus, link::kCancelled);
  EXPECT_EQ(g_logs.back(), kLogReceiveFailed);
}

}  // namespace
