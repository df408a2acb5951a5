// Turns a screen description file kept readable in the repository (UTF-8,
// any line ends) into the form the editor reads: code page 437 with CR LF
// line ends.  A character code page 437 lacks stops the build.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "platform/console/cp437.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: crs_convert SOURCE.CRS TARGET.CRS\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << argv[1] << ": cannot read\n";
    return 1;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string text = ss.str();
  std::string out;
  int line = 1;
  std::string cur;
  auto flush = [&](bool eol) {
    const std::string cp = platform::Utf8ToCp437(cur, '\0');
    if (cp.find('\0') != std::string::npos) {
      std::cerr << argv[1] << ":" << line << ": character not in code page 437\n";
      std::exit(1);
    }
    out += cp;
    if (eol) out += "\r\n";
    cur.clear();
    ++line;
  };
  for (char c : text) {
    if (c == '\n') {
      if (!cur.empty() && cur.back() == '\r') cur.pop_back();
      flush(true);
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) flush(true);
  std::ofstream o(argv[2], std::ios::binary | std::ios::trunc);
  o << out;
  if (!o) {
    std::cerr << argv[2] << ": cannot write\n";
    return 1;
  }
  return 0;
}
