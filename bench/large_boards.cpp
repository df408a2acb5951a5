// Times KIVOCFG's work on a large board and prints the figures:
//   - importing a file list of 100 000 lines into an area folder of 10 000
//     files, with the import window drawn as it goes;
//   - opening the user list of a board of 100 000 users (its index
//     checked), and finding the user 99 990.
//   large_boards [LIST_LINES FOLDER_FILES USERS]
// The board is made in a temporary folder, which is removed afterwards.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "config/files/databases.h"
#include "config/lists/user_base.h"
#include "config/lists/user_list.h"
#include "config/records/area_records.h"
#include "platform/dos/env.h"
#include "platform/dos/path.h"
#include "textui/screen.h"

namespace fs = std::filesystem;

namespace {

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void WriteFile(const fs::path& p, const std::string& bytes) {
  std::ofstream o(p, std::ios::binary | std::ios::trunc);
  o << bytes;
}

std::string FileName(int n) {
  char name[16];
  std::snprintf(name, sizeof name, "F%07d.ZIP", n);
  return name;
}

// Every file of the folder named once with two lines of description, the
// rest of the list naming files that are not there (and their lines).
std::string MakeList(int lines, int files) {
  std::string list;
  int written = 0, missing = 0;
  for (int n = 0; n < files && written + 3 <= lines; ++n, written += 3) {
    list += FileName(n) + "   A file of the folder, number " + std::to_string(n) + "\r\n";
    list += "  its second line\r\n  | and its third\r\n";
  }
  for (; written < lines; ++written) {
    if (written % 2 == 0) list += "G" + std::to_string(1000000 + missing++).substr(1) + ".ZIP  not in the folder\r\n";
    else list += "  a line of a file that is not there\r\n";
  }
  return list;
}

std::string User(int n) {
  std::string u(config::kUserRecordSize, '\0');
  const std::string name = "Member " + std::to_string(n);
  u[0] = static_cast<char>(name.size());
  u.replace(1, name.size(), name);
  return u;
}

}  // namespace

int main(int argc, char** argv) {
  const int listLines = argc > 1 ? std::atoi(argv[1]) : 100000;
  const int folderFiles = argc > 2 ? std::atoi(argv[2]) : 10000;
  const int users = argc > 3 ? std::atoi(argv[3]) : 100000;

  std::random_device rd;
  const fs::path root = fs::temp_directory_path() / ("tallowick-bench-" + std::to_string(rd()));
  fs::create_directories(root / "AREA");
  fs::create_directories(root / "KIVODATA");
  const fs::path oldCwd = fs::current_path();
  fs::current_path(root);
  platform::SetEnv("KIVO_DRIVE_C", root.string());
  platform::UnsetEnv("KIVO_DRIVE");
  platform::InitDrives();

  // ---------------------------------------------------------------- import
  for (int n = 0; n < folderFiles; ++n) WriteFile(root / "AREA" / FileName(n), "x");
  WriteFile(root / "AREA" / "FILES.BBS", MakeList(listLines, folderFiles));
  config::AreaRecords().FileAreaBuffer.Clear();
  config::AreaRecords().FileAreaBuffer.SetPString(36, 42, "C:\\AREA\\");
  config::AreaRecords().FileAreaBuffer.SetPString(176, 45, "AREA\\FILESDB");
  textui::DrawDesktop();
  config::ImportWindow window(5, 6, 75, 39);
  auto start = std::chrono::steady_clock::now();
  const config::ImportOutcome out =
      config::ImportFileList("FILES.BBS", "C:\\AREA\\", "C:\\AREA\\", "AREA\\FILESDB", &window);
  const double importSeconds = Seconds(start);
  std::printf("import of a %d-line list into a folder of %d files: %.3f s (%d files described%s)\n", listLines,
              folderFiles, importSeconds, out.files, out.error != 0 ? ", FAILED" : "");

  // ------------------------------------------------------------- user list
  std::string data;
  data.reserve(static_cast<std::size_t>(users) * config::kUserRecordSize);
  std::string index;
  for (int n = 0; n < users; ++n) {
    const std::string u = User(n);
    data += u;
    const uint32_t crc = config::UserNameCrc(u.substr(1, static_cast<unsigned char>(u[0])));
    for (uint32_t v : {crc, 0u})
      for (int i = 0; i < 4; ++i) index += static_cast<char>((v >> (8 * i)) & 0xFF);
  }
  WriteFile(root / "KIVODATA" / "KIVOUSER.DAT", data);
  WriteFile(root / "KIVODATA" / "KIVOUSER.CRC", index);
  {
    config::UserList list;
    start = std::chrono::steady_clock::now();
    const int err = list.Init(8, 7, 52, 36);
    const double openSeconds = Seconds(start);
    start = std::chrono::steady_clock::now();
    const int64_t found = list.Base().FindUser(0, "Member " + std::to_string(users - 10));
    const double findSeconds = Seconds(start);
    std::printf("user list of %d users: opened in %.3f s (%d rows%s); user %d found in %.3f s (row %lld)\n", users,
                openSeconds, list.Count, err != 0 ? ", FAILED" : "", users - 10, findSeconds,
                static_cast<long long>(found + 1));
    list.Done();
  }

  fs::current_path(oldCwd);
  std::error_code ec;
  fs::remove_all(root, ec);
  return out.error == 0 ? 0 : 1;
}
