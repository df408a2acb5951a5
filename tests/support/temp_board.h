// A temporary folder made the current folder and the root of drive C for
// one test, removed with everything in it afterwards.
#pragma once
#include <string>

namespace testsupport {

class TempBoard {
 public:
  TempBoard();
  ~TempBoard();
  TempBoard(const TempBoard&) = delete;
  TempBoard& operator=(const TempBoard&) = delete;

  const std::string& Root() const { return root_; }
  // Host path of a file below the root ("CFGRES/X.CRS").
  std::string Path(const std::string& rel) const { return root_ + "/" + rel; }
  void Write(const std::string& rel, const std::string& bytes) const;
  std::string Read(const std::string& rel) const;
  bool Exists(const std::string& rel) const;
  // Copies the screen files the build ships into the board's CFGRES.
  void InstallShippedScreens() const;

 private:
  std::string root_;
  std::string oldCwd_;
  std::string oldDrive_;
  bool hadDrive_ = false;
};

}  // namespace testsupport
