/*
 * Checks the recorded call chain: the procedures it names, their offsets in the image and the call
 * site inside each. Small procedures build chains that end in a capture, a RunError or a Halt, and
 * LastCallTrace then gives the frames, innermost first. The recorded chain is shared state that
 * outlives the calls, so the fixture clears it before and after each test.
 */
#include "platform/runtime/call_trace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/runtime/runtime.h"

// Procedures with names of their own, so that the chain can be checked by
// name and address.  Each does something after its call, so that no call
// becomes a jump and every frame stays on the stack.
namespace calltrace_test {

volatile int g_sink = 0;
// Volatile, so the compiler cannot know that the guarded call is always made. The code after it
// therefore stays, and the return address of a call that never returns still lies inside the
// procedure.
volatile bool g_yes = true;

// Inlining would remove the frame, and a clone would run under another symbol and address than the
// ones the tests compare with.
[[gnu::noinline, gnu::noclone]] void Innermost(int depth) {
  if (g_yes) platform::CaptureCallTrace(0);
  g_sink = g_sink + depth;
}

[[gnu::noinline, gnu::noclone]] void Middle(int depth) {
  Innermost(depth + 1);
  g_sink = g_sink + 1;
}

[[gnu::noinline, gnu::noclone]] void Outer() {
  Middle(1);
  g_sink = g_sink + 1;
}

[[gnu::noinline, gnu::noclone]] void Raises() {
  if (g_yes) platform::RunError(201);
  g_sink = g_sink + 1;
}

}  // namespace calltrace_test

namespace {

using namespace platform;

// Internal linkage through the unnamed namespace is what leaves this procedure without a name in
// the trace.
[[gnu::noinline, gnu::noclone]] void Unnamed() {
  if (calltrace_test::g_yes) CaptureCallTrace(0);
  calltrace_test::g_sink = calltrace_test::g_sink + 1;
}

class CallTrace : public testing::Test {
 protected:
  void SetUp() override { ClearCallTrace(); }
  void TearDown() override {
    ClearCallTrace();
    ResetRuntime();
  }
};

uint64_t Offset(const void* p) {
  // A negative offset means an address outside the image; it is checked before the cast, which
  // would turn it into a huge positive number.
  const int64_t o = ImageOffsetOf(p);
  EXPECT_GE(o, 0);
  return static_cast<uint64_t>(o);
}

// A site lies inside the procedure that made the call.
void ExpectInside(uint64_t site, const void* procedure, const char* what) {
  const uint64_t start = Offset(procedure);
  EXPECT_GT(site, start) << what;
  // The length of a procedure is not known here, so 4096 bytes from its start serve as a generous
  // upper bound.
  EXPECT_LT(site, start + 4096) << what;
}

TEST_F(CallTrace, NamesEveryProcedureOfTheChainInnermostFirst) {
  calltrace_test::Outer();
  const std::vector<TraceFrame> chain = LastCallTrace();
  // At least three, because the frames of the test and its runner may follow beneath Outer.
  ASSERT_GE(chain.size(), 3u);
  EXPECT_EQ(chain[0].name, "calltrace_test::Innermost");
  EXPECT_EQ(chain[1].name, "calltrace_test::Middle");
  EXPECT_EQ(chain[2].name, "calltrace_test::Outer");
  EXPECT_EQ(chain[0].procedure, Offset(reinterpret_cast<void*>(&calltrace_test::Innermost)));
  EXPECT_EQ(chain[1].procedure, Offset(reinterpret_cast<void*>(&calltrace_test::Middle)));
  EXPECT_EQ(chain[2].procedure, Offset(reinterpret_cast<void*>(&calltrace_test::Outer)));
  // Each site is the call that procedure was making.
  ExpectInside(chain[0].site, reinterpret_cast<void*>(&calltrace_test::Innermost), "innermost");
  ExpectInside(chain[1].site, reinterpret_cast<void*>(&calltrace_test::Middle), "middle");
  ExpectInside(chain[2].site, reinterpret_cast<void*>(&calltrace_test::Outer), "outer");
  ClearCallTrace();
  EXPECT_TRUE(LastCallTrace().empty());
}

TEST_F(CallTrace, RunErrorAndHaltTakeTheChainOfTheirCaller) {
  try {
    calltrace_test::Raises();
    ADD_FAILURE() << "no run-time error";
  } catch (const ProgramHalt& h) {
    EXPECT_EQ(h.code, 201);
  }
  // The exception has already unwound the stack, so the chain can only come from what was recorded
  // when the error was raised.
  std::vector<TraceFrame> chain = LastCallTrace();
  ASSERT_FALSE(chain.empty());
  EXPECT_EQ(chain[0].name, "calltrace_test::Raises");
  ExpectInside(chain[0].site, reinterpret_cast<void*>(&calltrace_test::Raises), "the call of RunError");
}

#if defined(__x86_64__)
TEST_F(CallTrace, AProcedureWithoutASymbolIsFoundByItsCallersCall) {
  Unnamed();
  const std::vector<TraceFrame> chain = LastCallTrace();
  ASSERT_FALSE(chain.empty());
  EXPECT_EQ(chain[0].name, "");
  // With no name to go by, the start offset is what identifies the procedure.
  EXPECT_EQ(chain[0].procedure, Offset(reinterpret_cast<void*>(&Unnamed)));
}
#endif

int MainThatCaptures(const std::vector<std::string>&) {
  calltrace_test::Middle(0);
  return 0;
}

int MainThatHalts(const std::vector<std::string>&) {
  if (calltrace_test::g_yes) Halt(9);
  return 0;
}

TEST_F(CallTrace, TheChainEndsAtTheProgramsMain) {
  char arg0[] = "prog";
  char* argv[] = {arg0, nullptr};
  EXPECT_EQ(RunMain(1, argv, MainThatHalts), 9);
  const std::vector<TraceFrame> chain = LastCallTrace();
  // The program's main alone: nothing of the runtime or the test beneath.
  ASSERT_EQ(chain.size(), 1u);
  ExpectInside(chain[0].site, reinterpret_cast<void*>(&MainThatHalts), "the call of Halt");
  // This run does record a chain, in Innermost, and the halted run before it left one too; neither
  // may remain once main returns normally.
  EXPECT_EQ(RunMain(1, argv, MainThatCaptures), 0);
  EXPECT_TRUE(LastCallTrace().empty()) << "a normal end leaves no chain";
}

}  // namespace
