/*
 * Tests the behaviour that serial ports inherit from their base class, using a port whose device
 * calls are mostly stubs. ReportError turns a code into the global LinkStatus, depending on the
 * port's ErrorHook and ProtocolActive. PutString feeds PutChar until LinkStatus shows a refusal,
 * and the abort calls ask the installed AbortCheck. LinkStatus and the hook recorders are globals
 * shared by the tests, so each result is read right after the call that set it.
 */
#include "services/serial/port.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace services;

namespace {

// A port whose put-char records and can be told to refuse after n bytes.
class RecordingPort final : public SerialPort {
 public:
  // The inherited methods work through the State pointer, so it has to point at this object's own
  // record before they are called.
  RecordingPort() { State = &state; }
  PortState state;
  std::string sent;
  int acceptLeft = 1000;

  void SetModemLines(bool, bool) override {}
  void GetChar(uint8_t&) override {}
  void PutChar(uint8_t ch) override {
    LinkState().LinkStatus = 0;
    // Counts down once per call: with acceptLeft at 2 the first two characters pass and the third
    // is refused with 10000 + 2921 = 12921.
    if (acceptLeft-- <= 0) {
      ReportError(kWarning + link::kNotAccepted);
      return;
    }
    sent += static_cast<char>(ch);
  }
  bool CharReady() override { return false; }
  bool CanSend() override { return true; }
  void PutBlock(const uint8_t*, uint16_t, uint16_t& done) override { done = 0; }
  void PutBlockDirect(const uint8_t*, uint16_t, uint16_t& done) override { done = 0; }
  void DiscardInput() override {}
  void DiscardOutput() override {}
  uint16_t InputCount() override { return 0; }
  uint16_t OutputCount() override { return 0; }
  uint16_t OutputRoom() override { return 0; }
  void TimedWait(uint16_t) override {}
  uint8_t ModemControl() override { return 0; }
  uint8_t ModemStatus(uint16_t) override { return 0; }
};

std::vector<uint16_t> g_seen;
void* g_seenData = nullptr;
void Recorder(void* data, uint16_t& code) {
  g_seen.push_back(code);
  g_seenData = data;
}
void Zeroing(void*, uint16_t& code) { code = 0; }
void Rewriting(void*, uint16_t&) { LinkState().LinkStatus = 12345; }

bool g_abort = false;
bool AbortNow() { return g_abort; }

}  // namespace

TEST(ReportError, WarningsKeepTheirClassWithoutAHook) {
  RecordingPort port;
  for (uint8_t active : {0, 1}) {
    // Without a hook the transfer flag makes no difference; 19914 keeps its leading 10000 in both
    // states.
    port.state.ProtocolActive = active;
    port.ReportError(19914);
    EXPECT_EQ(LinkState().LinkStatus, 19914) << int(active);
  }
  port.state.ErrorHook = nullptr;  // nil counts as no hook
  port.state.ProtocolActive = 1;
  port.ReportError(19914);
  EXPECT_EQ(LinkState().LinkStatus, 19914);
}

TEST(ReportError, AHookSeesTheCodeAndATransferDropsTheClass) {
  RecordingPort port;
  int data = 7;
  port.state.ErrorHook = Recorder;
  port.state.UserData = &data;
  g_seen.clear();
  port.state.ProtocolActive = 1;
  port.ReportError(19914);
  // A hook together with an active transfer takes the warning class off: 19914 - 10000 = 9914. The
  // hook itself was still given the full code, as the recorded list shows further down.
  EXPECT_EQ(LinkState().LinkStatus, 9914);
  port.state.ProtocolActive = 0;
  port.ReportError(19914);
  EXPECT_EQ(LinkState().LinkStatus, 19914);
  EXPECT_EQ(g_seen, (std::vector<uint16_t>{19914, 19914}));
  EXPECT_EQ(g_seenData, &data);
}

TEST(ReportError, TheHooksArgumentDoesNotReachTheStatusButItsOwnWriteDoes) {
  RecordingPort port;
  port.state.ProtocolActive = 1;
  port.state.ErrorHook = Zeroing;
  port.ReportError(12923);
  // Zeroing cleared its reference argument, yet the status is worked out from the original code:
  // 12923 - 10000 = 2923.
  EXPECT_EQ(LinkState().LinkStatus, 2923);
  port.state.ErrorHook = Rewriting;
  port.ReportError(12923);
  // Here the class comes off whatever the hook left in LinkStatus, 12345 - 10000 = 2345, so the
  // subtraction happens after the hook has run.
  EXPECT_EQ(LinkState().LinkStatus, 2345) << "the hook's own status, then without its class";
  port.state.ProtocolActive = 0;
  port.ReportError(12923);
  EXPECT_EQ(LinkState().LinkStatus, 12345);
}

TEST(PutString, SendsInOrderAndStopsAtTheFirstRefusal) {
  RecordingPort port;
  port.PutString(std::string("\x18\x18\x18\x08\x08\x08", 6));
  EXPECT_EQ(port.sent, "\x18\x18\x18\x08\x08\x08");
  EXPECT_EQ(LinkState().LinkStatus, 0);
  port.sent.clear();
  port.acceptLeft = 2;
  port.PutString("abcdef");
  EXPECT_EQ(port.sent, "ab");
  EXPECT_EQ(LinkState().LinkStatus, 12921);
  port.sent.clear();
  port.acceptLeft = 1000;
  port.PutString(std::string(300, 'x'));
  EXPECT_EQ(port.sent.size(), 255u) << "a string holds at most 255 characters";
}

TEST(AbortOperations, ConsultTheInstalledCheck) {
  RecordingPort port;
  EXPECT_FALSE(port.AbortRequested());
  port.state.AbortCheck = AbortNow;
  g_abort = true;
  EXPECT_TRUE(port.AbortRequested());
  // The waiting variant, unless a port overrides it, gives the same answer as the installed check.
  EXPECT_TRUE(port.AbortWhileWaiting());
  g_abort = false;
  EXPECT_FALSE(port.AbortWhileWaiting());
}
