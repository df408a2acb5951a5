// ZQPHOTO's command-line options.  Only the display choice changes what the
// program does; the serial and sound options of the board's other programs
// are accepted and kept, so that a command line written for them works
// here too.  Options are matched without regard to case, each test on its
// own, and a value option takes the next argument as a number (0 when it is
// none or missing).  Unknown arguments are ignored.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace photo {

struct OptionSettings {
  uint8_t txt = 1;      // "-TXT" clears it
  uint8_t peg = 1;      // "-NOPEG"
  uint8_t sound = 1;    // "-NOSOUND"
  uint8_t sb = 1;       // "-NOSB"
  uint8_t hi1024 = 0;   // "-H1024"
  uint8_t hi800 = 0;    // "-H800"
  uint8_t colour16 = 0; // "-16COL"
  int32_t baud = 0;     // "-BAUD" n
  int32_t lock = 0;     // "-LOCK" n
  uint16_t port = 0;    // "-PORT" n, "-EVENT" n
  std::string currentArgument;
  uint16_t argumentIndex = 0;
};

OptionSettings& Options() noexcept;

// Fills the settings from the arguments (without the program's name).
void ParseCommandLine(const std::vector<std::string>& args);

// The display choice the options ask for: 2 (16 colours, refused) before
// 3 (1024 x 768) before 4 (800 x 600); 1 (640 x 480) without any.
uint8_t DisplayChoice() noexcept;

}  // namespace photo
