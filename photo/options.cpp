/*
 * Turns the argument list into one settings record shared by the whole program, and derives the
 * display choice from it. Each parse starts from the defaults, so DisplayChoice answers for the
 * latest command line alone.
 */
#include "photo/options.h"

#include <string_view>

#include "textui/strings.h"

namespace photo {
namespace {

OptionSettings g_options;

constexpr size_t kArgumentMax = 255;

}  // namespace

OptionSettings& Options() noexcept { return g_options; }

void ParseCommandLine(const std::vector<std::string>& args) {
  OptionSettings& o = g_options;
  o = OptionSettings{};
  const auto n = static_cast<uint16_t>(args.size() > 0xFFFF ? 0xFFFF : args.size());
  if (n == 0) return;
  // Argument i counts from 1; a value option moves i on to its value.
  auto argument = [&](uint16_t i) -> std::string_view {
    return i >= 1 && i <= n ? std::string_view(args[i - 1u]) : std::string_view();
  };
  uint16_t& i = o.argumentIndex;
  for (i = 1;;) {
    o.currentArgument = textui::UpperCase(argument(i).substr(0, kArgumentMax));
    const std::string& a = o.currentArgument;
    auto value = [&]() {
      // Moves on to the value but leaves currentArgument as it is, so the tests that follow still
      // compare the option and not its value.
      ++i;
      return textui::TextToLong(argument(i));
    };
    if (a == "-TXT") o.txt = 0;
    if (a == "-NOPEG") o.peg = 0;
    if (a == "-NOSOUND") o.sound = 0;
    if (a == "-NOSB") o.sb = 0;
    if (a == "-16COL") o.colour16 = 1;
    if (a == "-H1024") o.hi1024 = 1;
    if (a == "-H800") o.hi800 = 1;
    if (a == "-BAUD") o.baud = value();
    if (a == "-LOCK") o.lock = value();
    if (a == "-PORT") o.port = static_cast<uint16_t>(value());
    if (a == "-EVENT") o.port = static_cast<uint16_t>(value());
    // With "-BAUD" as argument 2 of 2, value() has moved i to 3; pulling it back to 2 lets the
    // next test end the loop.
    if (i > n) i = n;
    if (i == n) break;
    ++i;
  }
}

uint8_t DisplayChoice() noexcept {
  if (g_options.colour16 == 1) return 2;
  if (g_options.hi1024 == 1) return 3;
  if (g_options.hi800 == 1) return 4;
  return 1;
}

}  // namespace photo
