/*
 * Wraps the C library's process environment and hands values out as string copies; an unset name
 * and an empty value both read as "" through GetEnv, and only HasEnv tells them apart.
 */
#include "platform/dos/env.h"

#include <cstdlib>

extern char** environ;

namespace platform {

std::string GetEnv(const std::string& name) {
  const char* v = std::getenv(name.c_str());
  return v ? std::string(v) : std::string();
}

bool HasEnv(const std::string& name) { return std::getenv(name.c_str()) != nullptr; }

void SetEnv(const std::string& name, const std::string& value) {
  ::setenv(name.c_str(), value.c_str(), 1);
}

void UnsetEnv(const std::string& name) { ::unsetenv(name.c_str()); }

std::vector<std::string> EnvironmentEntries() {
  std::vector<std::string> out;
  for (char** e = environ; e && *e; ++e) out.emplace_back(*e);
  return out;
}

}  // namespace platform
