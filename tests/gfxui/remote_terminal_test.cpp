// The remote-terminal protocol on a port in memory: the byte encodings and
// the parameter caches, the mirror of each UI-layer operation and of a whole
// dialog, keys and event strings from the terminal (with noise and
// time-outs), the handshake, the abort test and the file push.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gfxui/remote_terminal.h"
#include "gfxui/screen_services.h"
#include "gfxui/ui_layer.h"
#include "gfxui/window.h"
#include "gfxui/window_manager.h"
#include "platform/console/bios_keys.h"
#include "platform/console/console.h"
#include "platform/console/speaker.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/heap.h"
#include "platform/runtime/runtime.h"
#include "services/serial/port.h"
#include "services/transfer/xmodem.h"
#include "tests/gfxui/remote_fixture.h"
#include "tests/services/transfer/transfer_test_support.h"

using namespace gfxui;
using xfertest::LineBlock;
using xfertest::MemoryPort;

namespace {

// A number and a point as the terminal reads them, worked out here on
// their own.
std::string N(int32_t n) {
  // Three base-93 digits, highest first, each raised by 32 to stay printable: 20490 = 2 x 8649 +
  // 34 x 93 + 30 gives the codes 34, 66, 62. This holds for 0 to 804356.
  return {static_cast<char>(32 + n / 8649), static_cast<char>(32 + n % 8649 / 93), static_cast<char>(32 + n % 93)};
}
// x must stay below 1024, or it would run into y.
std::string Pt(int32_t x, int32_t y) { return N(y * 1024 + x); }
// The zero byte ends a text on the line; it is added by hand because a std::string made from a
// literal stops before it.
std::string Z(const std::string& s) { return s + std::string(1, '\0'); }

const std::string kSynS(1, '\x16'), kAckS(1, '\x06');

// The terminal's side of the line in memory: answers every "@ZQ" with SYN
// and, after "ZTR", plays a YMODEM receiver that acknowledges every block,
// keeping the blocks it saw.
struct FarEnd {
  // Not owned: the UI layer holds the port, and RemoteLine sets this pointer.
  MemoryPort* port = nullptr;
  bool answerHandshakes = true;
  std::string tail;
  bool receiving = false;
  // Index in port->sent of the first byte not yet parsed; set anew at every "ZTR", so taking the
  // sent bytes between two pushes does no harm.
  std::size_t pos = 0;
  std::vector<LineBlock> blocks;

  void OnByte(uint8_t b) {
    tail += static_cast<char>(b);
    // Three bytes are enough to recognise both "@ZQ" and "ZTR", however the sender splits them.
    if (tail.size() > 3) tail.erase(0, tail.size() - 3);
    // Tested before the receiving state, so a handshake also ends a transfer. File contents pushed
    // in these tests must therefore not contain "@ZQ".
    if (tail == "@ZQ") {
      receiving = false;
      if (answerHandshakes) port->Feed(kSynS);
      return;
    }
    if (!receiving) {
      if (tail == "ZTR") {
        receiving = true;
        pos = port->sent.size();
        // A YMODEM receiver starts the sender with "C", which also asks for blocks with a CRC.
        port->Feed("C");
      }
      return;
    }
    const std::string& sent = port->sent;
    while (pos < sent.size()) {
      const auto c = static_cast<uint8_t>(sent[pos]);
      if (c == services::kEot) {
        ++pos;
        // The end of one file: acknowledge it and ask for the next header, which is empty when the
        // batch is over.
        port->Feed(kAckS + "C");
        continue;
      }
      // Bytes between blocks that start nothing are stepped over.
      if (c != services::kSoh && c != services::kStx) {
        ++pos;
        continue;
      }
      LineBlock blk;
      // Parsing works on a copy of pos, so an incomplete block is tried again from its start when
      // the next byte arrives.
      std::size_t p = pos;
      if (!xfertest::ReadLineBlock(sent, p, true, blk)) return;  // not all there yet
      pos = p;
      blocks.push_back(blk);
      if (blk.number == 0 && blk.data[0] == '\0') {
        port->Feed(kAckS);  // the end of the batch
        receiving = false;
      } else {
        // A file header needs a second "C" to start the data; a data block needs the
        // acknowledgement alone.
        port->Feed(blk.number == 0 ? kAckS + "C" : kAckS);
      }
    }
  }
  // The name and size of the first header, and the data of the blocks
  // after it, cut to that size.
  std::string HeaderName() const { return blocks.empty() ? std::string() : std::string(blocks[0].data.c_str()); }
  std::string Data() const {
    if (blocks.empty()) return {};
    const std::string& h = blocks[0].data;
    // The header holds the name, a zero byte and then the size in decimal; stoul stops at the
    // first character that is not a digit.
    const std::size_t size = std::stoul(h.substr(h.find('\0') + 1));
    std::string d;
    // Block 0 is a header and adds nothing. YMODEM block numbers wrap after 255, so this suits
    // only files of fewer than 256 blocks.
    for (std::size_t i = 1; i < blocks.size(); ++i)
      if (blocks[i].number != 0) d += blocks[i].data;
    // Cuts off the padding that fills up the last block.
    return d.substr(0, size);
  }
};

// The UI layer with a remote terminal on a port in memory, in a fresh
// sender state: remote flag 1, output mode 1, local-only 0, communication
// mode 2 (a port that is not a UART of our own).
struct RemoteLine {
  RemoteLine() {
    ResetRemoteSender();
    remotetest::UseRemoteTerminal(terminal);
    UiLayerState& ui = UiLayer();
    ui.commMode = 2;
    auto p = std::make_unique<MemoryPort>();
    // The UI layer owns the port from here on; this pointer is valid only while that port stays
    // installed.
    port = p.get();
    ui.port = std::move(p);
    far.port = port;
    port->peer = &farPort;
    // Shows the far end each byte as it is sent, so its answers are in the input before the sender
    // starts to wait for them.
    port->filter = [this](uint8_t& b, std::size_t) {
      far.OnByte(b);
      return true;
    };
    services::LinkState().LinkStatus = 0;
  }
  // The port goes before the members it points to, farPort and far, and the UI layer lets go of
  // terminal, which dies with this object.
  ~RemoteLine() {
    UiLayerState& ui = UiLayer();
    ui.remote = nullptr;
    ui.port.reset();
    ui.commMode = 0;
    ui.remoteFlag = 0;
    ui.localOnly = 1;
    ResetRemoteSender();
    services::LinkState().LinkStatus = 0;
  }
  // The filter keeps this, and the UI layer and the port keep addresses of members, so a copy
  // would share pointers into the first object.
  RemoteLine(const RemoteLine&) = delete;
  RemoteLine& operator=(const RemoteLine&) = delete;

  // Takes the bytes away as well, so each check sees only what was sent since the one before.
  std::string Sent() { return port->TakeSent(); }

  RemoteTerminal terminal;
  MemoryPort* port = nullptr;
  MemoryPort farPort;
  FarEnd far;
};

// The encodings and the mirror, without a screen.
class RemoteLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Time-outs run on the virtual clock, so tests of a silent terminal need no real waiting.
    pctest::StartVirtualClock();
    platform::SetCurrentPc(nullptr);
    ResetUiLayer();
    savedPalette_ = Screen().ScreenPalette;
    remotetest::SetPaletteEntries();
    line = std::make_unique<RemoteLine>();
  }
  void TearDown() override {
    // Goes first, because its destructor still works on the UI layer's port and flags.
    line.reset();
    ResetUiLayer();
    Screen().ScreenPalette = savedPalette_;
    platform::UseRealClock();
  }
  std::string Sent() { return line->Sent(); }
  // Sets the wanted pairs only; pairsSent keeps what the terminal was last told, and the
  // difference is what gets sent.
  void SetPairs(std::array<RemotePair, 4> p) { RemoteSender().pairs = p; }

  std::unique_ptr<RemoteLine> line;
  RemoteTerminal& T() { return line->terminal; }

 private:
  Palette savedPalette_{};
};

// ------------------------------------------------------------ encodings

TEST_F(RemoteLineTest, NumbersAreThreeBytesOfBase93From32) {
  // The values lie on both sides of each carry: 92 and 93 for the last digit, 8648 and 8649 for
  // the middle one. 804356 is 93 cubed less 1, the largest that fits, and the last case is the
  // point (10, 20).
  const struct {
    int32_t n;
    std::string bytes;
  } cases[] = {
      {0, "   "},     {1, "  !"},      {92, "  |"},       {93, " ! "},
      {8648, " ||"},  {8649, "!  "},   {804356, "|||"},   {20 * 1024 + 10, "\"B>"},
  };
  for (const auto& c : cases) {
    const std::array<uint8_t, 3> e = EncodeRemoteNumber(c.n);
    EXPECT_EQ(std::string(e.begin(), e.end()), c.bytes) << c.n;
    SendRemoteNumber(c.n);
    EXPECT_EQ(Sent(), c.bytes) << c.n;
  }
}

TEST_F(RemoteLineTest, ChangedPairsGoCombinedThenAlone) {
  // o is zero like a fresh sender's pairs, so it stands for a pair that has not changed.
  const RemotePair a{1, 2}, b{3, 4}, c{5, 6}, d{7, 8}, o{};
  // Commands 5 to 9 carry several pairs and 1 to 4 a single one. Once a combined command has sent
  // a pair, that pair counts as unchanged for the commands tried after it.
  const struct {
    const char* what;
    std::array<RemotePair, 4> pairs;
    std::string bytes;
  } cases[] = {
      {"all four", {a, b, c, d}, "5" + Pt(1, 2) + Pt(3, 4) + Pt(5, 6) + Pt(7, 8)},
      {"P1 P2 P3", {a, b, c, o}, "6" + Pt(1, 2) + Pt(3, 4) + Pt(5, 6)},
      {"P1 P2", {a, b, o, o}, "7" + Pt(1, 2) + Pt(3, 4)},
      {"P3 P4", {o, o, c, d}, "8" + Pt(5, 6) + Pt(7, 8)},
      {"P2 P3", {o, b, c, o}, "9" + Pt(3, 4) + Pt(5, 6)},
      {"P1", {a, o, o, o}, "1" + Pt(1, 2)},
      {"P2", {o, b, o, o}, "2" + Pt(3, 4)},
      {"P3", {o, o, c, o}, "3" + Pt(5, 6)},
      {"P4", {o, o, o, d}, "4" + Pt(7, 8)},
      {"P1 P2 P4", {a, b, o, d}, "7" + Pt(1, 2) + Pt(3, 4) + "4" + Pt(7, 8)},
      // "8" runs before "9" and leaves P3 unchanged for it.
      {"P2 P3 P4", {o, b, c, d}, "8" + Pt(5, 6) + Pt(7, 8) + "2" + Pt(3, 4)},
      {"P1 P3 P4", {a, o, c, d}, "8" + Pt(5, 6) + Pt(7, 8) + "1" + Pt(1, 2)},
      {"P1 P3", {a, o, c, o}, "1" + Pt(1, 2) + "3" + Pt(5, 6)},
      {"only a y", {RemotePair{0, 9}, o, o, o}, "1" + Pt(0, 9)},
      {"nothing", {o, o, o, o}, ""},
  };
  for (const auto& k : cases) {
    // Without this the pairs of the previous case would count as already sent.
    ResetRemoteSender();
    SetPairs(k.pairs);
    SendRemoteCoords();
    EXPECT_EQ(Sent(), k.bytes) << k.what;
    SendRemoteCoords();
    EXPECT_EQ(Sent(), "") << k.what << ": sent again";
    // What the terminal was told must match the wanted pairs, or a later change back could be
    // missed.
    EXPECT_EQ(RemoteSender().pairsSent, k.pairs) << k.what;
  }
}

TEST_F(RemoteLineTest, ParametersGoOnlyWhenTheyChange) {
  SendRemoteValue(0);
  SendRemoteText("");
  SendRemoteName("");
  SendRemoteForeColour(0, 0, 0);
  SendRemoteBackColour(0, 0, 0);
  EXPECT_EQ(Sent(), "") << "everything starts zero or empty";

  SendRemoteValue(5);
  SendRemoteValue(5);
  EXPECT_EQ(Sent(), "F1" + N(5));
  SendRemoteText("Title");
  SendRemoteText("Title");
  EXPECT_EQ(Sent(), "T1" + Z("Title"));
  SendRemoteName("MAIN");
  SendRemoteName("MAIN");
  EXPECT_EQ(Sent(), "+" + Z("MAIN"));
  SendRemoteForeColour(1, 2, 3);
  SendRemoteForeColour(1, 2, 3);
  // Each colour component goes as one byte raised by 32: 1, 2, 3 become "!", a double quote and
  // "#".
  EXPECT_EQ(Sent(), "O!\"#");
  // The two colours have caches of their own.
  SendRemoteBackColour(1, 2, 3);
  EXPECT_EQ(Sent(), "I!\"#");
  // Keys are commands: every time.
  SendRemoteKey('a', 2);
  SendRemoteKey('a', 2);
  // K is followed by the character as it is and the kind raised by 32, so kind 2 is a double
  // quote.
  EXPECT_EQ(Sent(), "Ka\"Ka\"");

  // A handshake clears nothing.
  EXPECT_TRUE(RemoteHandshake());
  EXPECT_EQ(Sent(), "@ZQ");
  // The same parameters as before the handshake: the terminal is taken to remember them, so none
  // is repeated.
  SendRemoteValue(5);
  SendRemoteText("Title");
  SendRemoteName("MAIN");
  EXPECT_EQ(Sent(), "");
}

TEST_F(RemoteLineTest, NamesKeepTwelveCharactersAndTextsTwoHundredFiftyFive) {
  SendRemoteName("ABCDEFGHIJKLMNOP");
  EXPECT_EQ(Sent(), "+" + Z("ABCDEFGHIJKL"));
  // Differs from the name before only after the twelfth character. The cut comes before the
  // comparison, so it counts as the same name.
  SendRemoteName("ABCDEFGHIJKLXYZ");
  EXPECT_EQ(Sent(), "");
  const std::string longText(300, 'q');
  SendRemoteText(longText);
  EXPECT_EQ(Sent(), "T1" + Z(std::string(255, 'q')));
}

TEST_F(RemoteLineTest, NothingGoesWithoutAPortOrWithModeZero) {
  UiLayer().commMode = 0;
  T().DrawText("Hi", 10, 20, 0);
  SendRemoteKey('a', 2);
  SendRemoteString("text");
  // True lets the caller go on: with no line in use there is no terminal to wait for.
  EXPECT_TRUE(RemoteHandshake());
  EXPECT_EQ(Sent(), "");

  UiLayer().commMode = 2;
  // Held here rather than destroyed, because line->port still points to it and Sent needs it again
  // below.
  auto port = std::move(UiLayer().port);
  T().FieldKey('a', 2);
  EXPECT_TRUE(RemoteHandshake());
  EXPECT_FALSE(T().CharWaiting());
  EXPECT_EQ(T().ReadInput(), 0);
  UiLayer().port = std::move(port);
  EXPECT_EQ(Sent(), "");
}

TEST_F(RemoteLineTest, LongBlocksGoInPiecesThatFitTheLine) {
  // A port that never has room for more than 512 bytes at once takes a
  // long block only in pieces.
  line->port->room = 512;
  // 1300 bytes need at least three pieces, for example 512, 512 and 276; they must join up with
  // nothing lost or repeated.
  std::string text;
  for (int i = 0; i < 1300; ++i) text += static_cast<char>('a' + i % 26);
  SendRemoteString(text);
  EXPECT_EQ(services::LinkState().LinkStatus, 0);
  EXPECT_EQ(Sent(), text);
}

// ------------------------------------------------------------ the mirror

TEST_F(RemoteLineTest, DrawTextSendsThePointTheTextAndTheCommandThenOnlyTheCommand) {
  T().DrawText("Hi", 10, 20, 0);
  // The length is given because the literal has a zero byte inside. Font kind 0 is not sent, being
  // the value a fresh sender starts with.
  EXPECT_EQ(Sent(), std::string("1\"B>T1Hi\0WT", 11));
  T().DrawText("Hi", 10, 20, 0);
  EXPECT_EQ(Sent(), "WT");
  // Another font kind is a changed value.
  T().DrawText("Hi", 10, 20, 1);
  // Point and text are still in force, so only the value goes before the command.
  EXPECT_EQ(Sent(), "F1" + N(1) + "WT");
}

TEST_F(RemoteLineTest, AButtonWhereTextWasSendsOnlyItsSize) {
  T().DrawText("Hi", 10, 20, 0);
  // Drops the bytes of the text, leaving only the button's for the check.
  Sent();
  T().AddButton("OK", 1, 10, 20, 100, 21);
  // The first pair is still (10, 20), so the size goes alone as the second pair.
  EXPECT_EQ(Sent(), "2" + Pt(100, 21) + "F1" + N(1) + "+" + Z("OK") + "BP");
}

TEST_F(RemoteLineTest, EachOperationSendsItsParametersInOrderThenItsCommand) {
  // Each case starts from a fresh sender, so a zero or empty parameter is left out: modal 2 counts
  // as value 0 and sends no F1. Colours are looked up in the palette, where 42 becomes J (42 + 32
  // = 74), and index 511 gives entry 255. A field's length travels as the pair (length, 0).
  const struct {
    const char* what;
    std::function<void(RemoteTerminal&)> op;
    std::string bytes;
  } cases[] = {
      {"text colour", [](RemoteTerminal& t) { t.SetTextColour(4); }, "O" + std::string("J  ")},
      {"back colour", [](RemoteTerminal& t) { t.SetBackColour(7); }, "IJJJ"},
      {"colour beyond the palette", [](RemoteTerminal& t) { t.SetTextColour(511); }, "O_!\""},
      {"open window",
       [](RemoteTerminal& t) { t.OpenWindow("MAIN", "Title", 64, 100, 514, 90, 1); },
       "@ZQ7" + Pt(64, 100) + Pt(514, 90) + "T1" + Z("Title") + "+" + Z("MAIN") + "F1" + N(1) + "WO"},
      {"open window, modal 2 is not modal",
       [](RemoteTerminal& t) { t.OpenWindow("MAIN", "", 0, 0, 0, 0, 2); }, "@ZQ+" + Z("MAIN") + "WO"},
      {"close window", [](RemoteTerminal& t) { t.CloseWindow("MAIN"); }, "+" + Z("MAIN") + "WD"},
      {"activate window", [](RemoteTerminal& t) { t.ActivateWindow("MAIN"); }, "+" + Z("MAIN") + "WR"},
      {"button", [](RemoteTerminal& t) { t.AddButton("YES", 3, 60, 32, 100, 21); },
       "7" + Pt(60, 32) + Pt(100, 21) + "F1" + N(3) + "+" + Z("YES") + "BP"},
      {"template field", [](RemoteTerminal& t) { t.AddTemplateField("TEMPED", "##/##", 152, 10, 5); },
       "7" + Pt(152, 10) + Pt(5, 0) + "T1" + Z("##/##") + "+" + Z("TEMPED") + "tP"},
      {"field text", [](RemoteTerminal& t) { t.SetFieldText("TEMPED", "!abc"); },
       "T1" + Z("!abc") + "+" + Z("TEMPED") + "tS"},
      {"remove field", [](RemoteTerminal& t) { t.RemoveField("TEMPED"); }, "+" + Z("TEMPED") + "tD"},
      {"focus field", [](RemoteTerminal& t) { t.FocusField("TEMPED"); }, "+" + Z("TEMPED") + "tA"},
      {"extended key", [](RemoteTerminal& t) { t.FieldKey(platform::kScanUp, 1); }, "K\x48!"},
      {"ordinary key", [](RemoteTerminal& t) { t.FieldKey('a', 2); }, "Ka\""},
      {"ANSI bytes", [](RemoteTerminal& t) {
         // Raw bytes and strings go out without any encoding or command letter.
         t.PutByte(27);
         t.SendString("[2J");
       }, "\x1B[2J"},
  };
  for (const auto& c : cases) {
    ResetRemoteSender();
    c.op(T());
    EXPECT_EQ(Sent(), c.bytes) << c.what;
  }
}

// ------------------------------------------------------------ handshake

TEST_F(RemoteLineTest, HandshakeAsksOnAQuietLineAndTakesTheSyn) {
  // Input from before the question must be thrown away, or it could be read in place of the
  // answer.
  line->port->Feed("stale");
  EXPECT_TRUE(RemoteHandshake());
  EXPECT_EQ(Sent(), "@ZQ");
  EXPECT_EQ(line->port->inputDiscards, 1);
  // The SYN is used up too, so it cannot turn up later as a key.
  EXPECT_TRUE(line->port->input.empty());
}

TEST_F(RemoteLineTest, HandshakeWithoutAnAnswerFails) {
  line->far.answerHandshakes = false;
  EXPECT_FALSE(RemoteHandshake());
  // The question goes out once; it is not repeated when the time runs out.
  EXPECT_EQ(Sent(), "@ZQ");
}

TEST_F(RemoteLineTest, HandshakeIsTrueWithNothingToAsk) {
  // Each round closes one of the three gates, remote flag, output mode or local-only, and leaves
  // the other two open.
  for (int variant = 0; variant < 3; ++variant) {
    UiLayerState& ui = UiLayer();
    ui.remoteFlag = variant == 0 ? 0 : 1;
    ui.outputMode = variant == 1 ? 2 : 1;
    ui.localOnly = variant == 2 ? 1 : 0;
    EXPECT_TRUE(RemoteHandshake()) << variant;
    EXPECT_EQ(Sent(), "") << variant;
  }
}

// A line of our own for what the port in memory cannot show: the carrier,
// and a terminal that sends a byte every 10 ms for a minute.
class TimedPort final : public services::SerialPort {
 public:
  // The base class reaches the port's state through this pointer, and the state lives in the
  // object itself.
  TimedPort() { State = &state_; }
  bool carrier = true;
  bool babbling = false;
  uint64_t babbleUntil = 0, nextByte = 0;
  std::string sent;

  void Babble(uint64_t micros) {
    babbling = true;
    // The first byte is due at once.
    nextByte = platform::NowMicros();
    babbleUntil = nextByte + micros;
  }
  bool StillBabbling() const { return babbling && platform::NowMicros() < babbleUntil; }

  void SetModemLines(bool, bool) override {}
  void GetChar(uint8_t& ch) override {
    services::LinkState().LinkStatus = 0;
    // Reports the time-out straight away instead of waiting; the clock does not move here.
    if (!CharReady()) {
      ReportError(services::kWarning + services::link::kTimeOut);
      return;
    }
    ch = 'x';
    // Counted from when this byte was due, not from when it was read, so a slow reader finds the
    // next bytes already waiting.
    nextByte += 10000;
  }
  void PutChar(uint8_t ch) override {
    services::LinkState().LinkStatus = 0;
    sent += static_cast<char>(ch);
  }
  // Depends on the clock alone: a loop that polls this without letting time pass sees no further
  // byte.
  bool CharReady() override { return StillBabbling() && platform::NowMicros() >= nextByte; }
  bool CanSend() override { return true; }
  void PutBlock(const uint8_t* buffer, uint16_t count, uint16_t& done) override {
    services::LinkState().LinkStatus = 0;
    sent.append(reinterpret_cast<const char*>(buffer), count);
    done = count;
  }
  void PutBlockDirect(const uint8_t* buffer, uint16_t count, uint16_t& done) override { PutBlock(buffer, count, done); }
  // Does nothing, so discarding input does not silence a babbling terminal.
  void DiscardInput() override {}
  void DiscardOutput() override {}
  uint16_t InputCount() override { return CharReady() ? 1 : 0; }
  uint16_t OutputCount() override { return 0; }
  uint16_t OutputRoom() override { return 4096; }
  void TimedWait(uint16_t) override {}
  uint8_t ModemControl() override { return 3; }
  // Bit 7 of a UART's modem status is carrier detect.
  uint8_t ModemStatus(uint16_t) override { return carrier ? 0x80 : 0x00; }

 private:
  services::PortState state_;
};

// Replaces the port in memory, which is destroyed: line->port, and with it Sent, must not be used
// afterwards. The reference returned is good until the UI layer's port is reset or replaced.
TimedPort& UseTimedPort() {
  auto p = std::make_unique<TimedPort>();
  TimedPort& ref = *p;
  p->State->BlockCapable = 1;
  UiLayer().port = std::move(p);
  return ref;
}

TEST_F(RemoteLineTest, HandshakeWithoutCarrierFailsAtOnce) {
  TimedPort& port = UseTimedPort();
  port.carrier = false;
  EXPECT_FALSE(RemoteHandshake());
  // Without a carrier not even the question is sent.
  EXPECT_EQ(port.sent, "");
}

TEST_F(RemoteLineTest, HandshakeGivesUpOnATerminalThatNeverStopsTalking) {
  TimedPort& port = UseTimedPort();
  // A minute of "x" bytes, none of them the SYN. A handshake that started its time-out afresh at
  // each byte would last the whole minute.
  port.Babble(60ull * 1000 * 1000);
  EXPECT_FALSE(RemoteHandshake());
  EXPECT_EQ(port.sent, "@ZQ");
  EXPECT_TRUE(port.StillBabbling()) << "the handshake waited until the terminal fell silent";
}

TEST_F(RemoteLineTest, AbortCheckSeesALostCarrier) {
  // The port in memory counts as having a carrier, so the later results come from the port put in
  // its place.
  EXPECT_FALSE(RemoteAbortCheck());
  TimedPort& port = UseTimedPort();
  EXPECT_FALSE(RemoteAbortCheck());
  port.carrier = false;
  EXPECT_TRUE(RemoteAbortCheck());
  UiLayer().port.reset();
  EXPECT_TRUE(RemoteAbortCheck()) << "no line to push a file on";
}

// ------------------------------------------------------------ with the UI layer

// With the UI layer, the remote terminal on a port in memory.
class RemoteUiTest : public remotetest::RemoteUiBase {
 protected:
  void SetUp() override {
    RemoteUiBase::SetUp();
    // Made after the base class has installed canvas and desktop, so nothing drawn during set-up
    // reaches the port.
    line = std::make_unique<RemoteLine>();
  }
  void TearDown() override {
    // Switches the mirror off before the base class takes the UI layer down.
    line.reset();
    RemoteUiBase::TearDown();
  }
  std::string Sent() { return line->Sent(); }
  Desktop& D() { return *UiLayer().desktop; }
  // GetKey until it gives a key or an event string came (at most n calls).
  uint8_t Key(int n = 4) {
    for (int i = 0; i < n; ++i) {
      const uint8_t k = GetKey();
      // An event string gives key 0 and no source, so the event text has to be looked at as well
      // to know that something came.
      if (k != 0 || UiLayer().keySource != kFromNowhere || !UiLayer().remoteEventText.empty()) return k;
    }
    return 0;
  }

  std::unique_ptr<RemoteLine> line;
};

TEST_F(RemoteUiTest, TheNameDialogMirrorsEveryCallInOrder) {
  remotetest::NameDialogCalls();

  // One sender state runs through the whole dialog, so each step sends only what differs from the
  // steps before. The value goes from 1 for the modal window to 0 for font kind 0, and the field
  // adds no F1. An empty template still sends T1, because it replaces the label's text.
  const std::string expected =
      "OJJJ"                                                                   // colour 7
      "@ZQ" "7" + Pt(64, 100) + Pt(514, 90) + "T1" + Z("ZQphoto") + "+" + Z("NOTEWIN") + "F1" + N(1) + "WO" +
      "O   "                                                                   // colour 0
      "1" + Pt(8, 12) + "F1" + N(0) + "T1" + Z("Gif File Name : ") + "WT" +
      "7" + Pt(152, 10) + Pt(42, 0) + "T1" + Z("") + "+" + Z("TEMPED") + "tP" +  // value 0 already in force
      "tA" +                                                                   // the name in force
      "T1" + Z("!") + "tS" +
      "O  J"                                                                   // colour 1
      "7" + Pt(206, 32) + Pt(100, 21) + "F1" + N(1) + "+" + Z("NO") + "BP" +
      "1" + Pt(240, 36) + "F1" + N(0) + "T1" + Z("DONE") + "WT";
  EXPECT_EQ(Sent(), expected);
  // And the window is there locally, with its field.
  ASSERT_NE(D().Active, nullptr);
  EXPECT_EQ(ActiveWindowName(), "NOTEWIN");
  EXPECT_EQ(D().Active->FindFieldIndex("TEMPED") > 0, true);
}

TEST_F(RemoteUiTest, NothingIsMirroredWhileTheUiLayerSaysNo) {
  UiLayer().localOnly = 1;
  DrawText("Hi", 10, 20);
  // The window is still opened on the local screen; only the mirror stays silent.
  OpenWindow("MAIN", "Main", 10, 10, 200, 100, 0);
  UiLayer().localOnly = 0;
  // One gate at a time: local-only, then the output mode, then the remote flag, with the other two
  // open.
  UiLayer().outputMode = 2;
  SetTextColour(4);
  UiLayer().outputMode = 1;
  UiLayer().remoteFlag = 0;
  FieldKey('a', 2);
  EXPECT_EQ(Sent(), "");
}

TEST_F(RemoteUiTest, KeysFromTheTerminal) {
  // A zero or 0xE0 byte announces a scan code, and both bytes make one extended key. If the second
  // never comes the key is 0xFF, still extended, while 0xFF arriving alone is an ordinary key.
  const struct {
    std::string input;
    uint8_t key;
    int16_t kind;
  } cases[] = {
      {"a", 'a', kKeyOrdinary},
      {std::string("\0\x48", 2), platform::kScanUp, kKeyExtended},
      {"\xE0\x50", platform::kScanDown, kKeyExtended},
      {std::string(1, '\0'), 0xFF, kKeyExtended},      // the scan code never came
      {"\xFF", 0xFF, kKeyOrdinary},
  };
  for (const auto& c : cases) {
    line->port->Feed(c.input);
    EXPECT_EQ(Key(), c.key) << testing::PrintToString(c.input);
    EXPECT_EQ(UiLayer().keyKind, c.kind) << testing::PrintToString(c.input);
    EXPECT_EQ(UiLayer().keySource, kFromRemote) << testing::PrintToString(c.input);
    // No half of a two-byte key may stay behind to be read as a key of its own.
    EXPECT_TRUE(line->port->input.empty());
  }
}

TEST_F(RemoteUiTest, EventStringsBecomeEvents) {
  const struct {
    std::string text;
    int16_t event;
    std::string target;
    int16_t column = 0, row = 0, value = 0;
  } cases[] = {
      {"xB(OK)", kUiButton, "OK"},
      {"xW(MAIN)", kUiWindow, "MAIN"},
      {"xI(NAME,3,1)", kUiField, "NAME", 3, 1},
      {"xS(LIST, 42)", kUiSelection, "LIST", 0, 0, 42},
      {"zBignored(YES)", kUiButton, "YES"},
  };
  for (const auto& c : cases) {
    // Otherwise the target left by the previous case could satisfy the check.
    D().EventTarget.clear();
    // In graphics output an ACK announces an event string that runs to the closing bracket.
    line->port->Feed(kAckS + c.text);
    EXPECT_EQ(Key(), 0) << c.text;
    EXPECT_EQ(UiLayer().keySource, kFromNowhere) << c.text;
    EXPECT_EQ(UiLayer().keyKind, kKeyNone) << c.text;
    EXPECT_EQ(UiLayer().remoteEventText, c.text);
    // GetKey only stores the text; PollEvent turns it into an event and empties it, so it fires
    // once.
    EXPECT_EQ(PollEvent(), c.event) << c.text;
    EXPECT_EQ(FiredItemName(), c.target) << c.text;
    if (c.event == kUiField) {
      EXPECT_EQ(D().ClickColumn, c.column);
      EXPECT_EQ(D().ClickRow, c.row);
    }
    if (c.event == kUiSelection) {
      EXPECT_EQ(D().EventValue, c.value);
    }
    EXPECT_TRUE(UiLayer().remoteEventText.empty()) << c.text;
  }
}

TEST_F(RemoteUiTest, AnUnknownEventKindIsDropped) {
  line->port->Feed(kAckS + "xQ(OK)");
  Key();
  // Taken off the line and cleared like a known event, but without a target.
  EXPECT_EQ(PollEvent(), kUiNothing);
  EXPECT_TRUE(UiLayer().remoteEventText.empty());
  EXPECT_EQ(FiredItemName(), "");
}

TEST_F(RemoteUiTest, AckIsAnOrdinaryKeyOutsideGraphicsOutput) {
  UiLayer().outputMode = 2;
  line->port->Feed(kAckS + "B");
  // With output mode 2 the ACK announces nothing, so it and the B after it are two separate keys.
  EXPECT_EQ(Key(), 0x06);
  EXPECT_EQ(UiLayer().keyKind, kKeyOrdinary);
  EXPECT_EQ(Key(), 'B');
  EXPECT_TRUE(UiLayer().remoteEventText.empty());
}

TEST_F(RemoteUiTest, EventStringsCutShortOrDrownedInNoiseAreDropped) {
  // Reading stops after 255 characters, so of 300 there are 45 left. The long name has its bracket
  // within that limit and is read to the end, but its 94 characters are too many to keep.
  const struct {
    const char* what;
    std::string input;
    std::size_t left;  // bytes of the line still unread afterwards
  } cases[] = {
      {"the line went quiet before \")\"", "xB(OK", 0},
      {"noise then quiet", "xB(OK\xFF\xFF", 0},
      {"no \")\" within 255 characters", std::string(300, 'x'), 45},
      {"\")\" beyond what an event text holds", "xB(" + std::string(90, 'N') + ")", 0},
  };
  for (const auto& c : cases) {
    // The 45 characters left by one case would otherwise be read before the next case's ACK.
    line->port->input.clear();
    line->port->Feed(kAckS + c.input);
    // A single call, as a second one would start to read the leftover characters as keys.
    EXPECT_EQ(Key(1), 0) << c.what;
    EXPECT_TRUE(UiLayer().remoteEventText.empty()) << c.what;
    EXPECT_EQ(line->port->input.size(), c.left) << c.what;
    EXPECT_EQ(PollEvent(), kUiNothing) << c.what;
    EXPECT_EQ(FiredItemName(), "") << c.what;
  }
  // What follows the dropped string is read as keys again.
  line->port->input.clear();
  line->port->Feed(kAckS + "xB(OK");
  Key(1);
  line->port->Feed(kAckS + "xB(YES)");
  Key();
  EXPECT_EQ(PollEvent(), kUiButton);
  EXPECT_EQ(FiredItemName(), "YES");
}

TEST_F(RemoteUiTest, AbortCheckReadsTheKeyboardForEsc) {
  EXPECT_FALSE(RemoteAbortCheck());
  // A key that is not Esc is used up by the check and does not abort.
  console->Key('a');
  EXPECT_FALSE(RemoteAbortCheck());
  console->Extended(platform::AltScan(']'));  // its scan code is Esc's character
  EXPECT_FALSE(RemoteAbortCheck());
  // Asked twice, so that a scan code left over from the first call would be caught here as an Esc.
  EXPECT_FALSE(RemoteAbortCheck());
  console->Key(platform::kKeyEsc);
  EXPECT_TRUE(RemoteAbortCheck());
  // The Esc itself is used up too, and does not reach the program as a key.
  EXPECT_FALSE(platform::KeyPressed());
}

// ------------------------------------------------------------ file push

std::string Letters(std::size_t n, char first) {
  std::string s(n, ' ');
  // 7 and 26 share no factor, so 26 different characters pass before the pattern repeats, and a
  // lost or swapped stretch shows. Starting from a lower-case letter it cannot produce "@ZQ".
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(first + static_cast<char>(i * 7 % 26));
  return s;
}

TEST_F(RemoteUiTest, AFieldTextWithAtPushesTheFileThenHandshakes) {
  const std::string content = Letters(2500, 'a');
  board->Write("PIC.TED", content);
  SetFieldText("TEMPED", "@PIC");
  const std::string sent = Sent();
  // 7 bytes of text, 8 of name and the 3 of "ZTR": the parameters go ahead of the transfer, their
  // command only after it.
  EXPECT_EQ(sent.substr(0, 18), "T1" + Z("@PIC") + "+" + Z("TEMPED") + "ZTR");
  // The name was given without an extension; .TED is added, and the header carries it in lower
  // case.
  EXPECT_EQ(line->far.HeaderName(), "pic.ted");
  EXPECT_EQ(line->far.Data(), content);
  ASSERT_GE(line->far.blocks.size(), 3u);
  EXPECT_EQ(line->far.blocks.back().data, std::string(128, '\0')) << "the batch ends";
  // The handshake makes sure the terminal is back from receiving before it gets the command.
  EXPECT_EQ(sent.substr(sent.size() - 5), "@ZQtS");
  EXPECT_EQ(services::LinkState().LinkStatus, 0);
}

TEST_F(RemoteUiTest, APushedNameIsAPlainNameInTheCurrentFolder) {
  board->Write("SUB/INNER.TED", Letters(100, 'a'));
  board->Write("ANY.TED", Letters(100, 'b'));
  board->Write("DEEP.TED", Letters(300, 'c'));
  // Drive and folders are cut off the name and the rest is looked up in the current folder. DEEP
  // is found there in spite of its path; INNER exists only in SUB, and "*" must not pick up
  // ANY.TED.
  const struct {
    const char* text;
    std::string header;  // empty: nothing found, no file sent
  } cases[] = {
      {"@SUB\\INNER", ""},         // only INNER.TED of the current folder would do
      {"@*", ""},                   // no wildcards either
      {"@C:..\\..\\DEEP", "deep.ted"},
  };
  for (const auto& c : cases) {
    // Keeps a header from the previous case from being taken for this one's.
    line->far.blocks.clear();
    SetFieldText("TEMPED", c.text);
    EXPECT_EQ(line->far.HeaderName(), c.header) << c.text;
    const std::string sent = Sent();
    // With nothing to send, the handshake and the field command still follow.
    EXPECT_EQ(sent.substr(sent.size() - 5), "@ZQtS") << c.text;
  }
  EXPECT_EQ(line->far.Data(), Letters(300, 'c'));
}

TEST_F(RemoteUiTest, APushThatCannotStartEndsTheProgramWithItsStatus) {
  board->Write("PIC.TED", "x");
  // Makes the next allocation fail, so the push stops before it has sent the file.
  platform::FailNthAllocation(1);
  try {
    SetFieldText("TEMPED", "@PIC");
    ADD_FAILURE() << "the program went on";
  } catch (const platform::ProgramHalt& h) {
    // The halt code stays 0; the cause shows only in the line on the screen and the tone.
    EXPECT_EQ(h.code, 0);
  }
  EXPECT_EQ(platform::ScreenRowText(1).substr(0, 2), "8 ") << "the status (8, no memory) as a line";
  const std::vector<platform::Tone> tones = Tones();
  ASSERT_FALSE(tones.empty());
  EXPECT_EQ(tones.back().hz, 300);
}

}  // namespace
