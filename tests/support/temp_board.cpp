/*
 * Gives one test a private folder under /tmp as both its current folder and drive C, the drive
 * through the KIVO_DRIVE_C variable. Both belong to the whole process, so the constructor notes
 * the old folder and value and the destructor puts them back. The file helpers work on host paths
 * below the root.
 */
#include "tests/support/temp_board.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

#include "platform/dos/path.h"

namespace fs = std::filesystem;

namespace testsupport {

TempBoard::TempBoard() {
  char tmpl[] = "/tmp/tallowick-test-XXXXXX";
  if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp failed");
  root_ = tmpl;
  oldCwd_ = fs::current_path().string();
  // The value is copied because the setenv below may invalidate getenv's pointer; hadDrive_ tells
  // an unset variable from an empty one.
  if (const char* d = std::getenv("KIVO_DRIVE_C")) {
    hadDrive_ = true;
    oldDrive_ = d;
  }
  setenv("KIVO_DRIVE_C", root_.c_str(), 1);
  unsetenv("KIVO_DRIVE");
  fs::current_path(root_);
  platform::InitDrives();
}

TempBoard::~TempBoard() {
  std::error_code ec;
  // Leaves the folder before it is removed; the error_code keeps a failure from throwing out of
  // the destructor.
  fs::current_path(oldCwd_, ec);
  if (hadDrive_) setenv("KIVO_DRIVE_C", oldDrive_.c_str(), 1);
  else unsetenv("KIVO_DRIVE_C");
  fs::remove_all(root_, ec);
}

void TempBoard::Write(const std::string& rel, const std::string& bytes) const {
  const fs::path p = Path(rel);
  fs::create_directories(p.parent_path());
  std::ofstream o(p, std::ios::binary | std::ios::trunc);
  o << bytes;
}

std::string TempBoard::Read(const std::string& rel) const {
  std::ifstream in(Path(rel), std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void TempBoard::InstallShippedScreens() const {
  const fs::path from = fs::path(TALLOWICK_BINARY_DIR) / "data" / "CFGRES";
  fs::create_directories(Path("CFGRES"));
  for (const auto& e : fs::directory_iterator(from))
    fs::copy_file(e.path(), fs::path(Path("CFGRES")) / e.path().filename(), fs::copy_options::overwrite_existing);
}

bool TempBoard::Exists(const std::string& rel) const { return fs::exists(Path(rel)); }

}  // namespace testsupport
