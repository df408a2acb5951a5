/*
 * Checks which multitasker the program finds itself under and how it then gives up its time slice.
 * A scripted host stands in for the software interrupts: it answers the chosen probes, logs the
 * calls and memory reads, and lets the tests compare both the kind found and the exact calls made.
 * Detection stores the kind globally, and GiveUpTimeSlice goes by that kind, so DetectMultitasker
 * has to run first. Ten probes run in a fixed order and the first to pass decides, which the table
 * covers with single hosts, mixed hosts and near misses.
 */
#include "services/system/multitasker.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/pc/interrupts.h"
#include "platform/pc/scripted_host.h"

namespace {

using platform::Registers;
using platform::ScriptedInterruptHost;

// Reduces a logged call to its interrupt number and AX. The defaulted comparison lets whole lists
// be compared at once.
struct IntCall {
  uint8_t number;
  uint16_t ax;
  bool operator==(const IntCall&) const = default;
};

std::vector<IntCall> Issued(const ScriptedInterruptHost& host) {
  std::vector<IntCall> out;
  // Takes AX as it was on entry to the call, not the answer that came back.
  for (const auto& c : host.Calls()) out.push_back({c.number, c.in.ax});
  return out;
}

std::string Show(const std::vector<IntCall>& calls) {
  std::string s;
  char buf[24];
  for (const auto& c : calls) {
    // One entry takes 18 characters and the closing zero, so it fits the buffer.
    std::snprintf(buf, sizeof buf, "INT %02Xh AX=%04Xh; ", c.number, c.ax);
    s += buf;
  }
  return s;
}

class MultitaskerTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::SetInterruptHost(&host); }
  void TearDown() override {
    // The host is a member and goes away with the fixture, so it is taken out first. Detection
    // then runs without it and puts the global kind back.
    platform::SetInterruptHost(nullptr);
    // Leave the program's kind as plain DOS for whoever runs next.
    services::DetectMultitasker();
  }
  ScriptedInterruptHost host;
};

// INT 28h is the DOS idle call, used for plain DOS and for the kinds that have no release call of
// their own.
const std::vector<IntCall> kIdle = {{0x28, 0x0000}};
const std::vector<IntCall> kInt15Release = {{0x15, 0x1000}};
const std::vector<IntCall> kInt2fRelease = {{0x2F, 0x1680}};

// One scenario: answers scripts a fresh host, kind is what detection must find, and release lists
// the exact calls of one GiveUpTimeSlice. An empty list, as for kind 10, means that no interrupt
// is issued at all.
struct Row {
  const char* name;
  std::function<void(ScriptedInterruptHost&)> answers;
  int kind;
  std::vector<IntCall> release;
};

void As(ScriptedInterruptHost& h, int kind) { h.AnswerAs(kind); }

const Row kRows[] = {
    {"plain DOS", [](auto&) {}, 0, kIdle},
    {"DESQview 2.26", [](auto& h) { As(h, 1); }, 1, kInt15Release},
    {"TopView", [](auto& h) { As(h, 2); }, 2, {{0x15, 0x101A}, {0x15, 0x1000}, {0x15, 0x1025}}},
    {"OS/2 2.x", [](auto& h) { As(h, 3); }, 3, kInt2fRelease},
    {"Windows enhanced", [](auto& h) { As(h, 4); }, 4, kInt2fRelease},
    {"INT F4h host", [](auto& h) { As(h, 5); }, 5, {{0xF4, 0x0005}}},
    {"Windows standard", [](auto& h) { As(h, 6); }, 6, kIdle},
    {"task switcher", [](auto& h) { As(h, 7); }, 7, kIdle},
    {"MDOS+", [](auto& h) { As(h, 8); }, 8, {{0x15, 0x0000}}},
    {"INT 15h DX=0798h", [](auto& h) { As(h, 9); }, 9, kIdle},
    {"DOS version 30", [](auto& h) { As(h, 10); }, 10, {}},
    // The first test that passes wins.
    {"DESQview and TopView", [](auto& h) { As(h, 1); As(h, 2); }, 1, kInt15Release},
    {"every host at once",
     [](auto& h) { for (int k = 10; k >= 1; --k) As(h, k); }, 1, kInt15Release},
    {"TopView and Windows", [](auto& h) { As(h, 4); As(h, 2); }, 2,
     {{0x15, 0x101A}, {0x15, 0x1000}, {0x15, 0x1025}}},
    // DESQview below 2.26 falls through to the later tests.
    {"DESQview 2.25",
     [](auto& h) { h.On(0x21, 0x2B01, [](Registers& r) { r.set_al(0); r.bx = 0x0219; }); }, 0, kIdle},
    {"DESQview 2.25 over TopView",
     [](auto& h) {
       // BX holds the version with the major number in the high byte: 0x0219 is 2.25, just below
       // 2.26, which would be 0x021A. AL is 0, so the call itself succeeded and only the version
       // rules it out.
       h.On(0x21, 0x2B01, [](Registers& r) { r.set_al(0); r.bx = 0x0219; });
       As(h, 2);
     },
     2, {{0x15, 0x101A}, {0x15, 0x1000}, {0x15, 0x1025}}},
    {"DESQview 3.0",
     [](auto& h) { h.On(0x21, 0x2B01, [](Registers& r) { r.set_al(0); r.bx = 0x0300; }); }, 1, kInt15Release},
    {"date call refused despite BX",
     [](auto& h) { h.On(0x21, 0x2B01, [](Registers& r) { r.set_al(0xFF); r.bx = 0x0300; }); }, 0, kIdle},
    // Windows' answers in AL that mean "not enhanced mode".
    {"INT 2Fh 1600h AL=01h", [](auto& h) { h.On(0x2F, 0x1600, [](Registers& r) { r.set_al(0x01); }); }, 0, kIdle},
    {"INT 2Fh 1600h AL=80h", [](auto& h) { h.On(0x2F, 0x1600, [](Registers& r) { r.set_al(0x80); }); }, 0, kIdle},
    {"INT 2Fh 1600h AL=FFh", [](auto& h) { h.On(0x2F, 0x1600, [](Registers& r) { r.set_al(0xFF); }); }, 0, kIdle},
    {"INT 2Fh 1600h AL=04h", [](auto& h) { h.On(0x2F, 0x1600, [](Registers& r) { r.set_al(0x04); }); }, 4, kInt2fRelease},
    // Test 5 judges AL alone.
    {"INT 21h F4h AL=2", [](auto& h) { h.On(0x21, 0xF400, [](Registers& r) { r.ax = 0x7702; }); }, 5, {{0xF4, 0x0005}}},
    {"INT 21h F4h AL=3", [](auto& h) { h.On(0x21, 0xF400, [](Registers& r) { r.set_al(3); }); }, 0, kIdle},
    // Test 6 wants all of AX cleared.
    {"INT 2Fh 4680h AX=0080h", [](auto& h) { h.On(0x2F, 0x4680, [](Registers& r) { r.ax = 0x0080; }); }, 0, kIdle},
    // Test 7: the pointer first, then AX.
    {"switcher AX=0, no pointer", [](auto& h) { h.On(0x2F, 0x4B02, [](Registers& r) { r.ax = 0; }); }, 0, kIdle},
    {"switcher pointer, AX not 0",
     [](auto& h) { h.On(0x2F, 0x4B02, [](Registers& r) { r.es = 0x1000; r.di = 4; r.ax = 1; }); }, 0, kIdle},
    {"switcher offset only",
     [](auto& h) { h.On(0x2F, 0x4B02, [](Registers& r) { r.di = 4; r.ax = 0; }); }, 7, kIdle},
    {"switcher segment only",
     [](auto& h) { h.On(0x2F, 0x4B02, [](Registers& r) { r.es = 0x2000; r.ax = 0; }); }, 7, kIdle},
    // The DOS version decides between 3 and 10; others go on.
    {"DOS version 20 and 30 hosts", [](auto& h) { As(h, 10); As(h, 3); }, 3, kInt2fRelease},
    {"DOS version 30 behind INT 15h", [](auto& h) { As(h, 10); As(h, 9); }, 9, kIdle},
    {"DOS version 7", [](auto& h) { h.On(0x21, 0x3000, [](Registers& r) { r.set_al(7); }); }, 0, kIdle},
    {"INT 15h DX=0797h", [](auto& h) { h.On(0x15, 0x0000, [](Registers& r) { r.dx = 0x0797; }); }, 0, kIdle},
};

TEST_F(MultitaskerTest, KindAndReleaseTable) {
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    // Assigning a new host clears answers and log but keeps the object in place, so the pointer
    // installed in SetUp stays valid.
    host = ScriptedInterruptHost();
    row.answers(host);
    services::DetectMultitasker();
    EXPECT_EQ(services::MultitaskerKind(), row.kind);
    // Drops the calls made by detection, so that only those of the release are compared.
    host.ClearLog();
    services::GiveUpTimeSlice();
    EXPECT_EQ(Issued(host), row.release) << Show(Issued(host));
    // The release is the same on every call.
    host.ClearLog();
    services::GiveUpTimeSlice();
    EXPECT_EQ(Issued(host), row.release);
  }
}

TEST_F(MultitaskerTest, ProbesRunInOrderWithTheirRegisters) {
  services::DetectMultitasker();
  const auto& calls = host.Calls();
  const std::vector<IntCall> expected = {
      {0x21, 0x2B01}, {0x15, 0x1022}, {0x21, 0x3000}, {0x2F, 0x1600}, {0x21, 0xF400},
      {0x2F, 0x4680}, {0x2F, 0x4B02}, {0x21, 0x3521}, {0x15, 0x0000}, {0x21, 0x3000}};
  // The fatal check comes first because the lines below index into the list. INT 21h AX=3000h
  // appears twice: the DOS version is asked for again by the last test.
  ASSERT_EQ(Issued(host), expected) << Show(Issued(host));
  EXPECT_EQ(calls[0].in.cx, 0x4445);  // "DE"
  EXPECT_EQ(calls[0].in.dx, 0x5351);  // "SQ"
  EXPECT_EQ(calls[1].in.bx, 0);
  // BX, ES and DI go in as 0, so a pointer in ES:DI afterwards can only come from an answer.
  EXPECT_EQ(calls[6].in.bx, 0);
  EXPECT_EQ(calls[6].in.es, 0);
  EXPECT_EQ(calls[6].in.di, 0);
  // One read: the five bytes before the INT 21h entry (0000:0000 here,
  // so the end of real memory).
  ASSERT_EQ(host.Reads().size(), 1u);
  // Real-mode addresses have 20 bits, so five bytes before 0 wraps to 0x100000 - 5 = 0xFFFFB.
  EXPECT_EQ(host.Reads()[0].linear, 0xFFFFBu);
  EXPECT_EQ(host.Reads()[0].count, 5u);
  EXPECT_EQ(services::MultitaskerKind(), 0);
}

TEST_F(MultitaskerTest, DetectionStopsAtTheFirstPass) {
  for (int kind = 1; kind <= 10; ++kind) {
    SCOPED_TRACE(kind);
    host = ScriptedInterruptHost();
    host.AnswerAs(kind);
    services::DetectMultitasker();
    EXPECT_EQ(services::MultitaskerKind(), kind);
    // Tests 1..kind ran, one call each (test 8 its vector call); nothing after.
    EXPECT_EQ(host.Calls().size(), static_cast<std::size_t>(kind));
  }
}

// The "MDOS+" signature is read across paragraph boundaries: an entry offset
// of 0 to 4 reaches into the paragraph before the segment.
TEST_F(MultitaskerTest, MdosSignatureIsReadAsALinearAddress) {
  struct Case {
    uint16_t segment, offset;
  };
  for (Case c : {Case{0x0124, 0}, Case{0x0124, 2}, Case{0x0124, 4}, Case{0x0124, 5}, Case{0x9000, 0x1234}}) {
    SCOPED_TRACE(c.offset);
    host = ScriptedInterruptHost();
    host.SetVector(0x21, c.segment, c.offset);
    // The five bytes are taken off the linear address, not the offset. For 0124:0002 that is
    // 0x1242 - 5 = 0x123D, in the paragraph before the segment; wrapping the offset to 0xFFFD
    // would give 0x1123D, where the decoy lies.
    uint32_t before = platform::Linear(c.segment, c.offset) - 5;
    host.Poke(before, "MDOS+");
    // A decoy where a segment-wrapped offset would look.
    if (c.offset < 5) host.Poke(platform::Linear(c.segment, static_cast<uint16_t>(c.offset - 5)), "mdos-");
    services::DetectMultitasker();
    EXPECT_EQ(services::MultitaskerKind(), services::kMdosPlus);
    ASSERT_EQ(host.Reads().size(), 1u);
    EXPECT_EQ(host.Reads()[0].linear, before);
    EXPECT_EQ(host.Reads()[0].count, 5u);
  }
}

TEST_F(MultitaskerTest, MdosSignatureMustMatchExactly) {
  for (const char* bytes : {"MDOS-", "mdos+", "MDOS\0"}) {
    host = ScriptedInterruptHost();
    host.SetVector(0x21, 0x0200, 0x0003);
    // The explicit length of 5 keeps the zero byte in the last case, which would otherwise end the
    // string early.
    host.Poke(platform::Linear(0x0200, 0x0003) - 5, std::string_view(bytes, 5));
    services::DetectMultitasker();
    EXPECT_EQ(services::MultitaskerKind(), 0) << bytes;
  }
  // The signature at the wrapped offset of the same segment is not seen.
  host = ScriptedInterruptHost();
  host.SetVector(0x21, 0x0200, 0x0001);
  // Offset 1 less 5 wraps to 0xFFFC, or linear 0x11FFC, while the signature is looked for at
  // 0x2001 - 5 = 0x1FFC.
  host.Poke(platform::Linear(0x0200, 0xFFFC), "MDOS+");
  services::DetectMultitasker();
  EXPECT_EQ(services::MultitaskerKind(), 0);
}

TEST_F(MultitaskerTest, IntF4ReleaseSetsOnlyAl) {
  host.AnswerAs(5);
  services::DetectMultitasker();
  // Detection of kind 5 has logged five calls by now; they are cleared so that the release is the
  // only one left.
  host.ClearLog();
  services::GiveUpTimeSlice();
  ASSERT_EQ(host.Calls().size(), 1u);
  EXPECT_EQ(host.Calls()[0].number, 0xF4);
  EXPECT_EQ(host.Calls()[0].in.al(), 5);
}

}  // namespace
