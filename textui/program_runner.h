// The child-program runner.  RunProgram finds the program (COMSPEC, the
// PATH, ".COM" and ".EXE"), saves the caller's memory to expanded memory or
// to a hidden swap file, gives it up, runs the child through the resident
// part left in the first 1248 bytes of the caller's block, brings the
// memory back and returns a status.  The caller may hand the child a
// private copy of the environment with variables set (SetEnvValue).
//
// The memory is DOS's conventional memory as the platform keeps it
// (platform/dos_memory.h): the running program's image with its MCB chain,
// PSP and the blocks it owns.  That image is what goes out and comes back,
// never the process's own memory.  The child is a host program
// (platform/exec.h): a "/C" command tail is taken apart here, its program
// found by the rules below, and started with the tail's words as its
// arguments; no shell ever reads a command line.  An empty tail starts the
// operator's shell (COMSPEC when it names a host program, else $SHELL,
// else /bin/sh).
//
// Program names and tails are taken whole, and so are environment entries.
// A name is looked for as given and, as DOS did, with ".COM" and ".EXE";
// on the host also without an extension ("ZQPHOTO.EXE" finds "zqphoto");
// names from this set of programs not found where named come from the
// running program's own folder.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/exec.h"
#include "platform/dos/memory.h"
#include "platform/runtime/runtime.h"

namespace textui {

// RunProgram's results besides the child's own word (00xxh to 03xxh: DOS
// termination type in the high byte, exit code in the low).
constexpr uint16_t kRunSwapFileFailed = 0x0100;  // creating or writing the swap file
constexpr uint16_t kRunNotFound = 0x0200;        // the program was not found
constexpr uint16_t kRunExecFailed = 0x0300;      // + the DOS error of the start
constexpr uint16_t kRunNoEnvMemory = 0x0400;     // no memory for the environment block
constexpr uint16_t kRunResidentOverlap = 0x0500; // the resident code lies in its own area
constexpr uint16_t kRunSwapBackFailed = 0x0600;  // the memory could not be brought back
// A host child ended by a signal: Ctrl-C's is a Ctrl-Break end (type 1),
// any other a critical-error end (type 2); the low byte is 128 + the
// signal, so neither is ever taken for 0100h or 0200h.

// SwapFlags.
constexpr uint8_t kSwapOut = 0x01;       // the memory is swapped out
constexpr uint8_t kSwapEmsFirst = 0x02;  // expanded memory before the swap file
constexpr uint8_t kSwapUnique = 0x04;    // the swap file made by create-unique
constexpr uint8_t kSwapRunAndEnd = 0x80; // run the child, then end the program

// The ResidentArea: offsets from the PSP.  It lies over the PSP from its
// default FCBs on, and over the program beyond.
namespace resident {
constexpr uint16_t kParagraphs = 0x4E;   // 1248 bytes kept while the child runs
constexpr uint16_t kSaveStart = platform::kPspFcb1;
constexpr uint16_t kEmsFrame = 0x5C;
constexpr uint16_t kBlockSize = 0x5E;
constexpr uint16_t kMainPieces = 0x60;
constexpr uint16_t kMainRest = 0x62;
constexpr uint16_t kCallerStack = 0x64;
constexpr uint16_t kResidentSp = 0x68;
constexpr uint16_t kFirstEntry = 0x6A;
constexpr uint16_t kExecBlock = 0x72;
constexpr uint16_t kOwnTail = platform::kPspTail;
constexpr uint16_t kFlags = 0x82;
constexpr uint16_t kHandle = 0x83;
constexpr uint16_t kSwapName = 0x85;     // 81 bytes
constexpr uint16_t kCode = 0xD6;         // 623 bytes
constexpr uint16_t kIret = 0x344;
constexpr uint16_t kOldDivideVector = 0x345;
constexpr uint16_t kFcb1 = 0x349;
constexpr uint16_t kFcb2 = 0x359;
constexpr uint16_t kPath = 0x369;        // 80 bytes
constexpr uint16_t kTail = 0x3BB;        // up to 130 bytes
constexpr uint16_t kStackTop = 0x4DB;
constexpr uint16_t kEnvironment = 0x4E0; // the child's environment block
constexpr std::size_t kCodeBytes = 623;
constexpr std::size_t kSaveBytes = 0x484; // kSaveStart (PSP:005Ch) to 04DFh
constexpr std::size_t kSwapNameBytes = 81;
constexpr std::size_t kPathBytes = 80;
constexpr std::size_t kTailChars = 128;
}  // namespace resident

constexpr std::size_t kPieceBytes = 16384;       // memory moves in EMS pages
constexpr uint16_t kPieceParagraphs = 1024;

// An entry of the SwapBlockList.
struct SwapBlockEntry {
  uint16_t mcb = 0;        // 0 ends the list
  uint16_t paragraphs = 0;
  uint16_t pieces = 0;     // whole 16 KB pieces of paragraphs + 1
  uint16_t rest = 0;       // and the bytes beyond them
};

uint16_t RunProgram(std::string_view program, std::string_view tail, int16_t swap, uint16_t minFree, bool useEnv);
// RunProgram of the command interpreter with a "/C" command whose words are
// given as they are: a word may hold blanks (a picture name typed by the
// operator) and still reaches the program as one argument.  The DOS fields
// get the words joined by blanks.
uint16_t RunCommandWords(const std::vector<std::string>& words, int16_t swap, uint16_t minFree, bool useEnv);

// Turns a program name into the name of an existing file; true when found.
bool ResolveProgram(std::string& name);
// Whether name is an existing file (not a folder); never for "*" or "?".
bool FileFound(std::string_view name);
// name + ".COM", then name + ".EXE"; the extension stays on name when found.
bool TryComExe(std::string& name);
// The folder for the swap file from TMP, else TEMP, ending in its
// separator, or empty.
void SwapDirectory(std::string& dir);

std::string GetEnvValue(std::string_view name);
// NAME=value sets or replaces the variable in the private table, NAME=
// deletes it; the name is upper-cased.
void SetEnvValue(std::string_view entry);
void CopyEnvironment();
int16_t FindEnvEntry(std::string_view name);
bool EnvEntryMatches(std::string_view name, std::string_view entry);
// The private table: nil until the first SetEnvValue; a nil slot was
// deleted (or could not be allocated).
using EnvTable = std::vector<std::unique_ptr<std::string>>;
const EnvTable* PrivateEnvTable() noexcept;

// Saves the memory as flags say, runs `child` through the resident part,
// and restores the memory.  path and tail are what DOS's EXEC was given
// (kept in the ResidentArea as far as its fields hold them); envBlock is
// the child's environment block (empty: the child inherits ours).
// swapName is the swap file's folder (flag 04h) or full name; it comes back
// as the full name of the file that was written.
uint16_t SwapCore(uint8_t flags, std::string& swapName, std::string_view path, std::string_view tail,
                  std::string_view envBlock, const platform::ChildCommand& child);

// Re-creates, in the chain walked from the MCB at `from`, a block of
// `paragraphs` whose MCB was at `mcb`, owned by `owner`; false when memory
// is in its way.
bool RecreateBlock(platform::DosMemory& memory, uint16_t from, uint16_t mcb, uint16_t paragraphs, uint16_t owner);

// The name after "$$AAAAAA.AAA" and its followers that is not taken yet
// (the swap file's name where DOS has no create-unique call).
std::string CountUpSwapName(std::string name);

// Module start-up: no private table; the swap file's exit procedure will be
// installed anew.
void InitProgramRunner();

// What runs the child in the resident part; tests put in their own, which
// may look at and change the memory meanwhile.
using ChildStarter = std::function<platform::ChildResult(const platform::ChildCommand&)>;
void SetChildStarter(ChildStarter starter);  // empty: platform::RunChild

struct ProgramRunnerState {
  // Where the resident code comes from in the program's image (segment);
  // 0: the program's code, above its PSP.  Tests move it.
  uint16_t ResidentCodeSegment = 0;
  std::unique_ptr<EnvTable> table;   // the private environment; nullptr: none yet
  ChildStarter starter;              // as SetChildStarter installed it
  // PspSaveArea: what the ResidentArea covers while it is in use.
  std::array<uint8_t, resident::kSaveBytes> pspSave{};
  // The swap file while it exists, so that the exit chain can erase it
  // whatever ends the program, and its slot among the files a fatal signal
  // erases (which the exit chain does not see).
  std::string liveSwapFile;
  int fatalSlot = -1;
  platform::ExitLink exit;
};

// The module's state.  Tests put it back with ResetProgramRunner.
ProgramRunnerState& ProgramRunner() noexcept;
// As the program starts: a swap file still there is erased, the runner's
// exit procedure leaves the exit chain, and every field is as declared.
void ResetProgramRunner();

}  // namespace textui
