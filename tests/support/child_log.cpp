/*
 * Turns the text log of child runs back into ChildRun records. A line "run" opens a record and the
 * keyed lines after it fill the newest one, values unescaped on the way in; Env and HasEnv then
 * search the stored NAME=value strings.
 */
#include "tests/support/child_log.h"

#include <cstdlib>
#include <fstream>

namespace testsupport {
namespace {

std::string Unescaped(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // A backslash at the very end has nothing to escape and is kept as it is.
    if (s[i] != '\\' || i + 1 >= s.size()) {
      out += s[i];
      continue;
    }
    const char c = s[++i];
    if (c == 'n') {
      out += '\n';
    } else if (c == 'x' && i + 2 < s.size()) {
      // Takes exactly two digits: in "\x41" i stands on the x at 1, 1 + 2 < 4 holds, and 'A' is
      // added. With fewer characters left the x itself is kept.
      out += static_cast<char>(std::strtol(s.substr(i + 1, 2).c_str(), nullptr, 16));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

std::string ChildRun::Env(const std::string& name) const {
  for (const std::string& e : env)
    if (e.compare(0, name.size() + 1, name + "=") == 0) return e.substr(name.size() + 1);
  return {};
}

bool ChildRun::HasEnv(const std::string& name) const {
  for (const std::string& e : env)
    if (e.compare(0, name.size() + 1, name + "=") == 0) return true;
  return false;
}

std::vector<ChildRun> ReadChildLog(const std::string& hostPath) {
  std::vector<ChildRun> runs;
  std::ifstream in(hostPath);
  std::string line;
  while (std::getline(in, line)) {
    if (line == "run") {
      runs.emplace_back();
      continue;
    }
    if (runs.empty() || line == "end") continue;
    // Only the first blank parts key from value, so a value may hold blanks of its own.
    const std::size_t sp = line.find(' ');
    const std::string key = line.substr(0, sp);
    const std::string value = sp == std::string::npos ? std::string() : line.substr(sp + 1);
    ChildRun& r = runs.back();
    if (key == "arg") r.args.push_back(Unescaped(value));
    else if (key == "cwd") r.cwd = Unescaped(value);
    else if (key == "env") r.env.push_back(Unescaped(value));
    else if (key == "fd") {
      const std::size_t sp2 = value.find(' ');
      r.fds.emplace_back(std::atoi(value.substr(0, sp2).c_str()),
                         sp2 == std::string::npos ? std::string() : Unescaped(value.substr(sp2 + 1)));
    }
  }
  return runs;
}

std::string ChildLogProgram() { return std::string(TALLOWICK_BINARY_DIR) + "/tools/childlog"; }

}  // namespace testsupport
