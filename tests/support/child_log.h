// Reading back what the child-logging tool (tools/childlog) recorded of
// each run: arguments, working folder, environment, open descriptors.
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

struct ChildRun {
  std::vector<std::string> args;  // argv[0] first
  std::string cwd;
  std::vector<std::string> env;   // NAME=value, in order
  std::vector<std::pair<int, std::string>> fds;  // descriptor, what it is
  // The value of a variable; "" when absent (see HasEnv).
  std::string Env(const std::string& name) const;
  bool HasEnv(const std::string& name) const;
};

// The runs recorded in a log file, in order; none for a missing file.
std::vector<ChildRun> ReadChildLog(const std::string& hostPath);
// The tool's host path in the build.
std::string ChildLogProgram();

}  // namespace testsupport
