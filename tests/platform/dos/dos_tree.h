// A scratch folder tree for the DOS path and file tests: made with mkdtemp,
// removed afterwards; the drive variables and the working folder are saved
// and put back, so tests neither see nor leave any state.
#pragma once
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dos/file.h"
#include "platform/dos/path.h"

class DosTree : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (std::filesystem::temp_directory_path() / "kivo-dos-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    base_ = std::filesystem::canonical(tmpl).string();
    savedCwd_ = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(savedCwd_, 0);
    for (const std::string& name : DriveVariables()) {
      const char* v = std::getenv(name.c_str());
      saved_.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
      unsetenv(name.c_str());
    }
    platform::fault::Reset();
  }

  void TearDown() override {
    platform::fault::Reset();
    if (savedCwd_ >= 0) {
      EXPECT_EQ(fchdir(savedCwd_), 0);
      close(savedCwd_);
    }
    RestoreEnvironment();
    std::error_code ec;
    // Read-only folders made by a test must not stop the clean-up.
    for (auto it = std::filesystem::recursive_directory_iterator(base_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      if (!it->is_symlink()) chmod(it->path().c_str(), 0755);
    }
    std::filesystem::remove_all(base_, ec);
    // Drives as the process had them; InitDrives exports, so put the
    // variables back once more.
    platform::InitDrives();
    RestoreEnvironment();
  }

  void RestoreEnvironment() {
    for (const auto& [name, value] : saved_) {
      if (value) setenv(name.c_str(), value->c_str(), 1);
      else unsetenv(name.c_str());
    }
  }

  static std::vector<std::string> DriveVariables() {
    std::vector<std::string> names{"KIVO_DRIVE"};
    for (char c = 'A'; c <= 'Z'; ++c) names.push_back(std::string("KIVO_DRIVE_") + c);
    return names;
  }

  std::string Path(const std::string& rel) const { return rel.empty() ? base_ : base_ + "/" + rel; }

  void Dir(const std::string& rel) { std::filesystem::create_directories(Path(rel)); }

  void File(const std::string& rel, const std::string& content = "x") {
    std::filesystem::create_directories(std::filesystem::path(Path(rel)).parent_path());
    std::ofstream(Path(rel), std::ios::binary) << content;
  }

  std::string Content(const std::string& rel) const {
    std::ifstream in(Path(rel), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  bool Exists(const std::string& rel) const {
    struct stat st{};
    return lstat(Path(rel).c_str(), &st) == 0;
  }

  // Names in a host folder, sorted.
  std::vector<std::string> Listing(const std::string& rel) const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(Path(rel))) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }

  void Cd(const std::string& rel) { ASSERT_EQ(chdir(Path(rel).c_str()), 0) << rel; }

  static std::string Cwd() {
    char* p = getcwd(nullptr, 0);
    std::string s = p ? p : "";
    std::free(p);
    return s;
  }

  // The usual board: <base>/board/KIVOZQ with the program working in it,
  // so drive C is <base>/board.
  void Board() {
    Dir("board/KIVOZQ");
    Cd("board/KIVOZQ");
    ASSERT_EQ(platform::InitDrives(), 0);
  }

  std::string base_;
  int savedCwd_ = -1;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};
