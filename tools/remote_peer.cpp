// remote_peer: a remote graphics terminal of our own for the end-to-end
// tests of the remote-terminal protocol.  It reads the line byte by byte,
// tells each parameter or command by its first bytes, keeps the terminal's
// parameter state (every parameter zero or empty at the start, each kept
// until a new value comes), writes one line per command into its log,
// answers the handshake "@ZQ" with SYN, and for a file push ("ZTR") hands
// the line to lrzsz's rb, which receives the file into the current folder.
//
//   remote_peer [--log FILE] [--after LINE BYTES]...
//
// The line is the standard input and output (a terminal device, made raw
// here).  --after sends BYTES (with \xHH escapes) once, right after the
// first logged line that starts with LINE, so a test can make the terminal
// send keys or event strings.  The peer ends when the line hangs up: exit
// code 0 when everything decoded and every rb ended with 0, 1 otherwise,
// 2 for a wrong command line.
//
// Log lines:
//   O r,g,b              I r,g,b
//   WT x,y font=F "text"
//   WO NAME "title" x,y wxh modal=M
//   WD NAME   WR NAME   tD NAME   tA NAME
//   BP NAME kind=K x,y wxh
//   tP NAME "template" x,y length=L
//   tS NAME "text"
//   K key=HH kind=N
//   @ZQ
//   ZTR rb=EXIT
//   ? HH                 a byte that starts nothing (the run then fails)
#include <errno.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr uint8_t kSyn = 0x16;

struct Pair {
  int32_t x = 0, y = 0;
};

struct After {
  std::string line;
  std::string bytes;
  bool sent = false;
};

struct Terminal {
  std::array<Pair, 4> pairs;
  int32_t value = 0;
  std::string text, name;
  std::array<int, 3> fore{}, back{};
  FILE* log = stderr;
  std::vector<After> afters;
  bool failed = false;
};

// The next byte of the line; -1 when it has hung up.
int Next() {
  for (;;) {
    uint8_t b = 0;
    ssize_t r = read(0, &b, 1);
    if (r == 1) return b;
    if (r < 0 && errno == EINTR) continue;
    return -1;
  }
}

void Write(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t w = write(1, bytes.data() + done, bytes.size() - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;
    done += static_cast<std::size_t>(w);
  }
}

std::string Quoted(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    auto u = static_cast<unsigned char>(c);
    if (u < 32 || u > 126 || c == '"' || c == '\\') {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", u);
      out += hex;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

void Log(Terminal& t, const std::string& line) {
  std::fprintf(t.log, "%s\n", line.c_str());
  std::fflush(t.log);
  for (After& a : t.afters) {
    if (a.sent || line.compare(0, a.line.size(), a.line) != 0) continue;
    a.sent = true;
    Write(a.bytes);
  }
}

// Three bytes of a number; false when the line hung up inside it.
bool ReadNumber(int32_t& n) {
  int d[3];
  for (int& v : d) {
    v = Next();
    if (v < 0) return false;
  }
  n = (d[0] - 32) * 8649 + (d[1] - 32) * 93 + (d[2] - 32);
  return true;
}

bool ReadPoint(Pair& p) {
  int32_t n = 0;
  if (!ReadNumber(n)) return false;
  p.y = n / 1024;
  p.x = n % 1024;
  return true;
}

bool ReadString(std::string& s) {
  s.clear();
  for (;;) {
    int c = Next();
    if (c < 0) return false;
    if (c == 0) return true;
    s += static_cast<char>(c);
  }
}

// Whether the next byte is the one expected (the second byte of a
// two-byte parameter or command).
bool Expect(Terminal& t, char second, int first) {
  int c = Next();
  if (c == static_cast<uint8_t>(second)) return true;
  char what[16];
  std::snprintf(what, sizeof what, "? %02X %02X", first, c < 0 ? 0 : c);
  Log(t, what);
  t.failed = true;
  return c >= 0;
}

std::string At(const Pair& p) { return std::to_string(p.x) + "," + std::to_string(p.y); }
std::string Size(const Pair& p) { return std::to_string(p.x) + "x" + std::to_string(p.y); }

// rb on the line until it ends by itself; its exit code.
int ReceiveByRb() {
  char rb[] = "rb";
  char binary[] = "-b";
  char* argv[] = {rb, binary, nullptr};
  pid_t pid = -1;
  if (posix_spawnp(&pid, "rb", nullptr, nullptr, argv, environ) != 0) return 127;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return 127;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// One parameter or command, told by its first byte c; false when the line
// hung up inside it.
bool Decode(Terminal& t, int c) {
  std::array<Pair, 4>& P = t.pairs;
  switch (c) {
    case 'O':
    case 'I': {
      std::array<int, 3>& colour = c == 'O' ? t.fore : t.back;
      for (int& v : colour) {
        int b = Next();
        if (b < 0) return false;
        v = b - 32;
      }
      Log(t, std::string(1, static_cast<char>(c)) + " " + std::to_string(colour[0]) + "," +
                 std::to_string(colour[1]) + "," + std::to_string(colour[2]));
      return true;
    }
    case 'F': return Expect(t, '1', c) && ReadNumber(t.value);
    case 'T': return Expect(t, '1', c) && ReadString(t.text);
    case '+': return ReadString(t.name);
    case '1':
    case '2':
    case '3':
    case '4': return ReadPoint(P[static_cast<std::size_t>(c - '1')]);
    case '5': return ReadPoint(P[0]) && ReadPoint(P[1]) && ReadPoint(P[2]) && ReadPoint(P[3]);
    case '6': return ReadPoint(P[0]) && ReadPoint(P[1]) && ReadPoint(P[2]);
    case '7': return ReadPoint(P[0]) && ReadPoint(P[1]);
    case '8': return ReadPoint(P[2]) && ReadPoint(P[3]);
    case '9': return ReadPoint(P[1]) && ReadPoint(P[2]);
    case 'K': {
      int key = Next(), kind = key < 0 ? -1 : Next();
      if (kind < 0) return false;
      char line[40];
      std::snprintf(line, sizeof line, "K key=%02X kind=%d", key, kind - 32);
      Log(t, line);
      return true;
    }
    case '@': {
      if (!Expect(t, 'Z', c) || !Expect(t, 'Q', c)) return false;
      Log(t, "@ZQ");
      Write(std::string(1, static_cast<char>(kSyn)));
      return true;
    }
    case 'Z': {
      if (!Expect(t, 'T', c) || !Expect(t, 'R', c)) return false;
      int rc = ReceiveByRb();
      if (rc != 0) t.failed = true;
      Log(t, "ZTR rb=" + std::to_string(rc));
      return true;
    }
    case 'W': {
      int d = Next();
      if (d < 0) return false;
      if (d == 'T') {
        Log(t, "WT " + At(P[0]) + " font=" + std::to_string(t.value) + " " + Quoted(t.text));
      } else if (d == 'O') {
        Log(t, "WO " + t.name + " " + Quoted(t.text) + " " + At(P[0]) + " " + Size(P[1]) +
                   " modal=" + std::to_string(t.value));
      } else if (d == 'D' || d == 'R') {
        Log(t, std::string("W") + static_cast<char>(d) + " " + t.name);
      } else {
        break;
      }
      return true;
    }
    case 'B': {
      if (!Expect(t, 'P', c)) return false;
      Log(t, "BP " + t.name + " kind=" + std::to_string(t.value) + " " + At(P[0]) + " " + Size(P[1]));
      return true;
    }
    case 't': {
      int d = Next();
      if (d < 0) return false;
      if (d == 'P') {
        Log(t, "tP " + t.name + " " + Quoted(t.text) + " " + At(P[0]) + " length=" + std::to_string(P[1].x));
      } else if (d == 'S') {
        Log(t, "tS " + t.name + " " + Quoted(t.text));
      } else if (d == 'D' || d == 'A') {
        Log(t, std::string("t") + static_cast<char>(d) + " " + t.name);
      } else {
        break;
      }
      return true;
    }
    default: break;
  }
  char what[16];
  std::snprintf(what, sizeof what, "? %02X", c);
  Log(t, what);
  t.failed = true;
  return true;
}

std::string Unescape(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] == 'x' && std::isxdigit(static_cast<unsigned char>(s[i + 2])) &&
        std::isxdigit(static_cast<unsigned char>(s[i + 3]))) {
      out += static_cast<char>(std::strtol(s.substr(i + 2, 2).c_str(), nullptr, 16));
      i += 3;
    } else {
      out += s[i];
    }
  }
  return out;
}

int Usage() {
  std::fprintf(stderr, "usage: remote_peer [--log FILE] [--after LINE BYTES]...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  Terminal t;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--log" && i + 1 < argc) {
      t.log = std::fopen(argv[++i], "w");
      if (t.log == nullptr) {
        std::perror(argv[i]);
        return 2;
      }
    } else if (a == "--after" && i + 2 < argc) {
      t.afters.push_back({argv[i + 1], Unescape(argv[i + 2])});
      i += 2;
    } else {
      return Usage();
    }
  }
  termios raw{};
  if (tcgetattr(0, &raw) == 0) {
    cfmakeraw(&raw);
    tcsetattr(0, TCSANOW, &raw);
  }
  for (;;) {
    int c = Next();
    if (c < 0) break;
    if (!Decode(t, c)) {
      Log(t, "? cut short");
      t.failed = true;
      break;
    }
  }
  if (t.log != stderr) std::fclose(t.log);
  return t.failed ? 1 : 0;
}
