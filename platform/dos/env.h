// The process environment, as DOS programs read it: names compared without
// regard to case is not needed on Linux, so names are exact.
#pragma once
#include <string>
#include <vector>

namespace platform {

std::string GetEnv(const std::string& name);
bool HasEnv(const std::string& name);
void SetEnv(const std::string& name, const std::string& value);
void UnsetEnv(const std::string& name);
// Every "NAME=value" entry of the environment, in its order.
std::vector<std::string> EnvironmentEntries();

}  // namespace platform
