/*
 * Exercises the layer that maps DOS drives, folders and file names onto a host directory tree. The
 * DosTree tests build a scratch tree, set the KIVO_DRIVE variables or the working folder, and let
 * InitDrives turn these into drive roots before names are resolved, scanned or changed. Drive
 * settings, the environment and the working folder are process-wide state, so the order of calls
 * within a test matters. Checks look at both sides: the DOS error or upper-cased name that a
 * caller sees, and the host path or file content behind it. The plain TEST cases cover name rules,
 * wildcards, error codes and packed dates, which need no tree.
 */
#include <sys/statvfs.h>
#include <utime.h>

#include <ctime>

#include "tests/platform/dos/dos_tree.h"

using namespace platform;

namespace {

// Returns a marker for a missing variable, so that a failed check tells unset from empty.
std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "<unset>";
}

// Runs a scan to its end and returns the names in the order they were delivered. The loop stops at
// the first nonzero code, so an error in mid-scan looks like a normal end here. Host paths are not
// enabled, so the pattern is read as a DOS path.
std::vector<std::string> FindAll(const std::string& pattern, uint8_t attr, int* firstError = nullptr) {
  std::vector<std::string> names;
  SearchRec rec;
  int e = FindFirst(pattern, attr, rec);
  if (firstError) *firstError = e;
  while (e == 0) {
    names.push_back(rec.name);
    e = FindNext(rec);
  }
  return names;
}

}  // namespace

// ---------------------------------------------------------------- drives

TEST_F(DosTree, DefaultRootIsTheFolderHoldingTheNearestKivozq) {
  // Each root is the parent of the closest folder named KIVOZQ, compared without case, on the way
  // up from the working folder. For c/KIVOZQ/x/KivoZq/y that is KivoZq, so the root is c/KIVOZQ/x
  // and not c.
  struct Case {
    std::string cwd;
    std::string root;
  } cases[] = {
      {"a/KIVOZQ", "a"},
      {"b/kivozq/JPEG/deep", "b"},
      {"c/KIVOZQ/x/KivoZq/y", "c/KIVOZQ/x"},  // the nearest one counts
      {"d/plain/folder", "d/plain/folder"},  // no KIVOZQ: the folder itself
      {"e/KIVOZQX/y", "e/KIVOZQX/y"},        // a name that only starts so
  };
  for (const Case& c : cases) {
    Dir(c.cwd);
    Cd(c.cwd);
    // InitDrives exports the root it finds. Left in place, the value from one case would be taken
    // as an explicit root in the next.
    unsetenv("KIVO_DRIVE_C");
    EXPECT_EQ(InitDrives(), 0) << c.cwd;
    EXPECT_EQ(CurrentDrive(), 'C');
    EXPECT_EQ(DriveRoot('C'), Path(c.root)) << c.cwd;
    // Exported, so that a child started elsewhere sees the same drive.
    EXPECT_EQ(Env("KIVO_DRIVE"), "C");
    // The variable was unset just before, so this value can only come from InitDrives.
    EXPECT_EQ(Env("KIVO_DRIVE_C"), Path(c.root)) << c.cwd;
  }
}

TEST_F(DosTree, DriveVariablesNameRootsAndAreExportedAbsolute) {
  Dir("d/KIVOZQ");
  Dir("e");
  Dir("work");
  Cd("work");
  // A lower-case letter is accepted here and comes back as "D" in the exported variable.
  setenv("KIVO_DRIVE", "d", 1);
  setenv("KIVO_DRIVE_D", Path("d").c_str(), 1);
  setenv("KIVO_DRIVE_E", "../e", 1);  // relative to the working folder
  // A missing folder on a drive that is not current does not make InitDrives fail; the drive is
  // just left without a root.
  setenv("KIVO_DRIVE_F", Path("missing").c_str(), 1);
  EXPECT_EQ(InitDrives(), 0);
  EXPECT_EQ(CurrentDrive(), 'D');
  EXPECT_EQ(DriveRoot('D'), Path("d"));
  EXPECT_EQ(DriveRoot('e'), Path("e"));
  EXPECT_EQ(DriveRoot('F'), "");
  EXPECT_EQ(DriveRoot('C'), "");  // unset and not the current drive
  EXPECT_EQ(Env("KIVO_DRIVE"), "D");
  // The relative "../e" has become absolute, so it still names the same folder after a change of
  // working folder.
  EXPECT_EQ(Env("KIVO_DRIVE_E"), Path("e"));

  EXPECT_EQ(ResolvePath("E:\\", Lookup::Existing).path, Path("e"));
  EXPECT_EQ(ResolvePath("F:\\X", Lookup::Existing).error, kDosInvalidDrive);
  EXPECT_EQ(ResolvePath("C:X", Lookup::ForCreate).error, kDosInvalidDrive);
  // A digit is not a drive letter, which is reported like a letter without a root.
  EXPECT_EQ(ResolvePath("1:\\X", Lookup::Existing).error, kDosInvalidDrive);
  EXPECT_EQ(SetCurrentDrive('F'), kDosInvalidDrive);
  EXPECT_EQ(SetCurrentDrive('?'), kDosInvalidDrive);
  // The two refused switches above must leave the current drive as it was.
  EXPECT_EQ(CurrentDrive(), 'D');
}

TEST_F(DosTree, CurrentDriveWithoutRootIsInvalid) {
  Dir("w");
  Cd("w");
  setenv("KIVO_DRIVE_C", Path("gone").c_str(), 1);
  // The same missing folder that is tolerated on another drive is an error on the current one,
  // here C.
  EXPECT_EQ(InitDrives(), kDosInvalidDrive);
  unsetenv("KIVO_DRIVE_C");
  // With the bad root unset first, the two-letter drive name is the only thing left to refuse.
  setenv("KIVO_DRIVE", "CC", 1);
  EXPECT_EQ(InitDrives(), kDosInvalidDrive);
  // A colon after the letter is allowed. Drive E has no variable of its own, so as the current
  // drive it gets the default root, the working folder, since nothing above it is called KIVOZQ.
  setenv("KIVO_DRIVE", "e:", 1);
  EXPECT_EQ(InitDrives(), 0);
  EXPECT_EQ(CurrentDrive(), 'E');
  EXPECT_EQ(DriveRoot('E'), Path("w"));
}

// ---------------------------------------------------------------- current folder

TEST_F(DosTree, CurrentDirIsReportedDosStyleUpperCased) {
  Dir("board/KivoZQ/Jpeg");
  Cd("board/KivoZQ");
  ASSERT_EQ(InitDrives(), 0);
  // The disk spelling is KivoZQ; the reported form is upper-cased while the host folder keeps its
  // own case.
  EXPECT_EQ(CurrentDir(), "C:\\KIVOZQ");
  EXPECT_EQ(CurrentDir('c'), "C:\\KIVOZQ");
  EXPECT_EQ(ChangeDir("jpeg"), 0);
  // Changing folder on the current drive moves the process's working folder too, to the spelling
  // found on disk.
  EXPECT_EQ(Cwd(), Path("board/KivoZQ/Jpeg"));
  EXPECT_EQ(CurrentDir(), "C:\\KIVOZQ\\JPEG");
  EXPECT_EQ(ChangeDir("\\"), 0);
  EXPECT_EQ(CurrentDir(), "C:\\");
  // Forward slashes work as separators, and a trailing one is ignored.
  EXPECT_EQ(ChangeDir("/kivozq/JPEG/"), 0);
  EXPECT_EQ(CurrentDir(), "C:\\KIVOZQ\\JPEG");
  EXPECT_EQ(ChangeDir(".."), 0);
  EXPECT_EQ(CurrentDir(), "C:\\KIVOZQ");
  EXPECT_EQ(ChangeDir("NOSUCH"), kDosPathNotFound);
  EXPECT_EQ(ChangeDir("C:\\KIVOZQ\\NOSUCH\\DEEPER"), kDosPathNotFound);
  // Both failed changes must leave the current folder alone.
  EXPECT_EQ(CurrentDir(), "C:\\KIVOZQ");
  // An impossible drive letter gives an empty string, which differs from the "C:\\" of a drive at
  // its root.
  EXPECT_EQ(CurrentDir('1'), "");
}

TEST_F(DosTree, WorkingFolderOutsideTheRootReadsAsTheRoot) {
  Dir("root/DATA");
  File("root/DATA/A.TXT");
  Dir("elsewhere");
  // The same file name exists outside the root, so a lookup that used the host working folder
  // would find this one.
  File("elsewhere/A.TXT");
  setenv("KIVO_DRIVE_C", Path("root").c_str(), 1);
  Cd("elsewhere");
  ASSERT_EQ(InitDrives(), 0);
  EXPECT_EQ(CurrentDir(), "C:\\");
  // Relative names start at the root, never at the outside folder.
  EXPECT_EQ(ResolvePath("A.TXT", Lookup::Existing).error, kDosFileNotFound);
  EXPECT_EQ(ResolvePath("DATA\\A.TXT", Lookup::Existing).path, Path("root/DATA/A.TXT"));
  EXPECT_EQ(ExpandDosPath("x"), "C:\\X");
  // The first successful change brings the working folder inside the root; from then on the two
  // agree.
  EXPECT_EQ(ChangeDir("DATA"), 0);
  EXPECT_EQ(Cwd(), Path("root/DATA"));
  EXPECT_EQ(CurrentDir(), "C:\\DATA");
}

TEST_F(DosTree, EachDriveKeepsItsOwnCurrentFolder) {
  Dir("board/KIVOZQ");
  Dir("d/Sub/Inner");
  File("d/Sub/Inner/F.DAT", "d");
  Cd("board/KIVOZQ");
  setenv("KIVO_DRIVE_D", Path("d").c_str(), 1);
  ASSERT_EQ(InitDrives(), 0);
  // A drive that is not current starts at its root.
  EXPECT_EQ(CurrentDir('D'), "D:\\");

  // Another drive's folder changes; the working folder does not.
  EXPECT_EQ(ChangeDir("D:\\SUB\\inner"), 0);
  EXPECT_EQ(CurrentDrive(), 'C');
  EXPECT_EQ(Cwd(), Path("board/KIVOZQ"));
  EXPECT_EQ(CurrentDir(), "C:\\KIVOZQ");
  EXPECT_EQ(CurrentDir('D'), "D:\\SUB\\INNER");
  // A drive letter without a backslash means relative to that drive's own folder, here \SUB\INNER,
  // although C is current.
  EXPECT_EQ(ResolvePath("D:F.DAT", Lookup::Existing).path, Path("d/Sub/Inner/F.DAT"));
  // One step up from \SUB\INNER is \SUB, and x is added to that. The file need not exist.
  EXPECT_EQ(ExpandDosPath("d:..\\x"), "D:\\SUB\\X");

  EXPECT_EQ(SetCurrentDrive('d'), 0);
  EXPECT_EQ(CurrentDrive(), 'D');
  EXPECT_EQ(Env("KIVO_DRIVE"), "D");
  // Switching drives moves the working folder to the place remembered for the new drive.
  EXPECT_EQ(Cwd(), Path("d/Sub/Inner"));
  EXPECT_EQ(CurrentDir(), "D:\\SUB\\INNER");
  // C's folder is remembered in turn when it stops being the current drive.
  EXPECT_EQ(CurrentDir('C'), "C:\\KIVOZQ");
  EXPECT_EQ(ResolvePath("F.DAT", Lookup::Existing).path, Path("d/Sub/Inner/F.DAT"));

  EXPECT_EQ(SetCurrentDrive('C'), 0);
  EXPECT_EQ(Cwd(), Path("board/KIVOZQ"));
  EXPECT_EQ(CurrentDir('D'), "D:\\SUB\\INNER");
}

// ---------------------------------------------------------------- lookup

TEST_F(DosTree, LookupIgnoresCaseAndPrefersTheExactName) {
  Board();
  File("board/KIVOZQ/Jpeg/Pic.gif");
  // Three spellings of one DOS name can coexist on a case-sensitive host. Their byte order is
  // Mixed.Dat, mixed.DAT, mixed.dat, because capitals sort before small letters; that decides what
  // MIXED.DAT finds, as it matches none exactly.
  File("board/KIVOZQ/Mixed.Dat", "M1");
  File("board/KIVOZQ/mixed.dat", "M2");
  File("board/KIVOZQ/mixed.DAT", "M3");
  // Relative names start in KIVOZQ below the board, so PIC.GIF alone is missing while JPEG\PIC.GIF
  // is found. A missing last part gives file not found; a missing or unusable part before it gives
  // path not found, as do malformed names. "C:" is the drive's current folder, but "C:\\" is its
  // root.
  struct Case {
    const char* dos;
    const char* host;  // below <base>/board, or empty for an error
    int error;
  } cases[] = {
      {"C:\\KIVOZQ\\JPEG\\PIC.GIF", "KIVOZQ/Jpeg/Pic.gif", 0},
      {"/kivozq/jpeg/pic.GIF", "KIVOZQ/Jpeg/Pic.gif", 0},
      {"jpeg\\.\\pic.gif", "KIVOZQ/Jpeg/Pic.gif", 0},
      {"JPEG//PIC.GIF", "KIVOZQ/Jpeg/Pic.gif", 0},
      {"..\\KIVOZQ\\Jpeg\\..\\JPEG\\Pic.Gif", "KIVOZQ/Jpeg/Pic.gif", 0},
      {"PIC.GIF.", "", kDosFileNotFound},
      {"JPEG\\PIC.GIF.", "KIVOZQ/Jpeg/Pic.gif", 0},  // DOS drops a trailing dot
      {"mixed.dat", "KIVOZQ/mixed.dat", 0},          // exact case wins
      {"Mixed.Dat", "KIVOZQ/Mixed.Dat", 0},
      {"MIXED.DAT", "KIVOZQ/Mixed.Dat", 0},  // else the first in sorted order
      {"C:\\", "", 0},
      {"C:", "KIVOZQ", 0},
      {"JPEG\\NONE.GIF", "", kDosFileNotFound},
      {"NOPE\\PIC.GIF", "", kDosPathNotFound},
      {"JPEG\\PIC.GIF\\X", "", kDosPathNotFound},  // a file used as a folder
      {"", "", kDosPathNotFound},
      {"PIC\x01.GIF", "", kDosPathNotFound},
      {"A:B:C", "", kDosPathNotFound},
  };
  for (const Case& c : cases) {
    HostPath hp = ResolvePath(c.dos, Lookup::Existing);
    EXPECT_EQ(hp.error, c.error) << c.dos;
    if (c.error == 0) {
      // An empty host name in a successful case stands for the root itself.
      EXPECT_EQ(hp.path, std::string(c.host).empty() ? Path("board") : Path(std::string("board/") + c.host)) << c.dos;
    } else {
      // A failed lookup must not hand out a partial path that a caller could use by mistake.
      EXPECT_EQ(hp.path, "") << c.dos;
    }
  }
  // A NUL inside the name must not cut it short to an existing file.
  std::string withNul("JPEG\\PIC.GIF\0.BAK", 17);
  // The length of 17 covers the 12 characters before the NUL, the NUL itself and ".BAK". Cut at
  // the NUL, the name would match the existing picture.
  EXPECT_EQ(ResolvePath(withNul, Lookup::Existing).error, kDosPathNotFound);
}

TEST_F(DosTree, NewNamesKeepTheirCaseAndExistingOnesAreTaken) {
  Board();
  File("board/KIVOZQ/Old.Txt");
  // The parent folder must exist already, and a new last part keeps the case it was given. A
  // trailing dot is dropped, so "NAME." becomes NAME. Wildcards and "|" cannot be part of a new
  // name.
  struct Case {
    const char* dos;
    const char* host;
    int error;
  } cases[] = {
      {"NewFile.Txt", "KIVOZQ/NewFile.Txt", 0},
      {"OLD.TXT", "KIVOZQ/Old.Txt", 0},  // the existing entry, as it is
      {"\\NEWDIR\\X.TXT", "", kDosPathNotFound},
      {"NAME.", "KIVOZQ/NAME", 0},
      {"*.TXT", "", kDosPathNotFound},
      {"A?B", "", kDosPathNotFound},
      {"A|B", "", kDosPathNotFound},
  };
  for (const Case& c : cases) {
    HostPath hp = ResolvePath(c.dos, Lookup::ForCreate);
    EXPECT_EQ(hp.error, c.error) << c.dos;
    if (c.error == 0) {
      EXPECT_EQ(hp.path, Path(std::string("board/") + c.host)) << c.dos;
    }
  }
}

// ---------------------------------------------------------------- the root is a wall

TEST_F(DosTree, DotDotCannotClimbAboveTheRoot) {
  Board();
  // From KIVOZQ two steps up lead to this file's folder, so an unchecked ".." would really reach
  // it.
  File("secret.txt");  // beside the board, outside drive C
  for (const char* p : {"..\\..\\secret.txt", "\\..\\secret.txt", "C:..\\..", "/../../secret.txt",
                        "KIVOZQ\\..\\..\\..\\secret.txt"}) {
    EXPECT_EQ(ResolvePath(p, Lookup::Existing).error, kDosPathNotFound) << p;
    // Creation is refused as well, otherwise a new file could appear beside the root.
    EXPECT_EQ(ResolvePath(p, Lookup::ForCreate).error, kDosPathNotFound) << p;
  }
  EXPECT_EQ(ChangeDir("..\\.."), kDosPathNotFound);
  // The refused change must not have moved the working folder part of the way.
  EXPECT_EQ(Cwd(), Path("board/KIVOZQ"));
  // The textual expansion stays at the root, as DOS's does.
  EXPECT_EQ(ExpandDosPath("..\\..\\x"), "C:\\X");
}

TEST_F(DosTree, SymbolicLinksOutOfTheRootAreRefused) {
  Board();
  File("outside/SECRET.TXT", "secret");
  File("board/KIVOZQ/REAL.TXT", "real");
  ASSERT_EQ(symlink(Path("outside").c_str(), Path("board/OUT").c_str()), 0);
  ASSERT_EQ(symlink(Path("outside/SECRET.TXT").c_str(), Path("board/KIVOZQ/LEAK.TXT").c_str()), 0);
  // The target does not exist, so following this link in a create would make a new file outside
  // the drive.
  ASSERT_EQ(symlink(Path("outside/NEW.TXT").c_str(), Path("board/KIVOZQ/DANGLE.TXT").c_str()), 0);
  // A relative link target is read from the folder that holds the link, so this one stays in
  // KIVOZQ.
  ASSERT_EQ(symlink("REAL.TXT", Path("board/KIVOZQ/ALIAS.TXT").c_str()), 0);
  ASSERT_EQ(symlink("KIVOZQ", Path("board/INNER").c_str()), 0);

  EXPECT_EQ(ResolvePath("\\OUT\\SECRET.TXT", Lookup::Existing).error, kDosAccessDenied);
  EXPECT_EQ(ResolvePath("\\OUT\\NEW.TXT", Lookup::ForCreate).error, kDosAccessDenied);
  EXPECT_EQ(ResolvePath("\\OUT", Lookup::Existing).error, kDosAccessDenied);
  EXPECT_EQ(ResolvePath("LEAK.TXT", Lookup::Existing).error, kDosAccessDenied);
  EXPECT_EQ(ResolvePath("LEAK.TXT", Lookup::ForCreate).error, kDosAccessDenied);
  // For reading, a link to nothing is a missing file. For creating, it is denied, because the name
  // is taken by a link that leads out.
  EXPECT_EQ(ResolvePath("DANGLE.TXT", Lookup::Existing).error, kDosFileNotFound);
  EXPECT_EQ(ResolvePath("DANGLE.TXT", Lookup::ForCreate).error, kDosAccessDenied);
  EXPECT_EQ(ChangeDir("\\OUT"), kDosAccessDenied);

  DosFile f;
  EXPECT_EQ(f.Open("LEAK.TXT", DosFile::Mode::Read), kDosAccessDenied);
  EXPECT_EQ(f.Create("DANGLE.TXT"), kDosAccessDenied);
  // The error code alone would not show whether the file had been created before the refusal.
  EXPECT_FALSE(Exists("outside/NEW.TXT"));
  EXPECT_EQ(WriteWholeFile("LEAK.TXT", "overwritten"), kDosAccessDenied);
  // The refused write must leave the content behind the link untouched.
  EXPECT_EQ(Content("outside/SECRET.TXT"), "secret");

  // Links that stay inside the drive work.
  EXPECT_EQ(ResolvePath("ALIAS.TXT", Lookup::Existing).error, 0);
  EXPECT_EQ(ResolvePath("\\INNER\\REAL.TXT", Lookup::Existing).error, 0);
  // A scan shows only what can be opened.
  EXPECT_EQ(FindAll("*.TXT", kAttrAnyFile), (std::vector<std::string>{"ALIAS.TXT", "REAL.TXT"}));
  // The link OUT is missing from the list although it points to a folder, while INNER is listed as
  // one.
  EXPECT_EQ(FindAll("\\*", kAttrDirectory), (std::vector<std::string>{"INNER", "KIVOZQ"}));
}

// ---------------------------------------------------------------- host paths

TEST_F(DosTree, HostPathsPassOnlyWhereAllowed) {
  Board();
  File("board/KIVOZQ/CFG.DAT");
  File("host/tool.sh", "#!/bin/sh\n");
  const std::string host = Path("host/tool.sh");  // its first part is not in the root
  // A path counts as a host path when it starts with "/" and its first part is not found in the
  // drive's root. KIVOZQ is in the root, so the same form is a DOS path there, and case does not
  // matter. Backslashes, a drive letter or a bare "/" rule a host path out.
  EXPECT_TRUE(IsHostPath(host));
  EXPECT_TRUE(IsHostPath("/usr/bin"));
  EXPECT_FALSE(IsHostPath("/KIVOZQ/CFG.DAT"));
  EXPECT_FALSE(IsHostPath("/kivozq"));
  EXPECT_FALSE(IsHostPath("\\usr\\bin"));
  EXPECT_FALSE(IsHostPath("usr/bin"));
  EXPECT_FALSE(IsHostPath("/"));
  EXPECT_FALSE(IsHostPath("C:/usr"));

  // The last argument allows host paths for this call; without it the text is treated as a DOS
  // path.
  HostPath asIs = ResolvePath(host, Lookup::Existing, true);
  EXPECT_EQ(asIs.error, 0);
  EXPECT_EQ(asIs.path, host);
  EXPECT_EQ(ResolvePath(Path("host/none"), Lookup::Existing, true).error, kDosFileNotFound);
  // The errors match the DOS side: a missing last part is file not found, a missing folder is path
  // not found.
  EXPECT_EQ(ResolvePath(Path("none/none"), Lookup::Existing, true).error, kDosPathNotFound);
  EXPECT_EQ(ResolvePath(Path("host/new"), Lookup::ForCreate, true).path, Path("host/new"));
  // Data-derived paths never leave the drive: the same text is a DOS path.
  EXPECT_EQ(ResolvePath(host, Lookup::Existing).error, kDosPathNotFound);
  // A leading "/" before a folder of the root is the root, allowed or not.
  EXPECT_EQ(ResolvePath("/KIVOZQ/CFG.DAT", Lookup::Existing, true).path, Path("board/KIVOZQ/CFG.DAT"));
}

// What a swap file's folder test needs of a TMP value such as "/tmp".
TEST_F(DosTree, HostFoldersCanBeScannedAndTestedWhereAllowed) {
  Board();
  Dir("swap");
  File("swap/Old.Swp");
  SearchRec rec;
  ASSERT_EQ(FindFirst(Path("swap"), kAttrDirectory, rec, true), 0);
  // Host names are reported upper-cased as well, so rec.name cannot be used to reopen the entry on
  // a case-sensitive host.
  EXPECT_EQ(rec.name, "SWAP");
  EXPECT_EQ(rec.attr, kAttrDirectory);
  EXPECT_EQ(FindAll(Path("swap/*.*"), 0), (std::vector<std::string>{}));  // a DOS path: no such folder
  ASSERT_EQ(FindFirst(Path("swap/*.*"), 0, rec, true), 0);
  EXPECT_EQ(rec.name, "OLD.SWP");
  EXPECT_EQ(FindFirst(Path("none/*.*"), 0, rec, true), kDosPathNotFound);
  uint8_t attr = 0;
  ASSERT_EQ(GetFileAttr(Path("swap"), attr, true), 0);
  EXPECT_EQ(attr, kAttrDirectory);
  // Without the flag, the first part of the path is looked for below the drive's root and is
  // missing there.
  EXPECT_EQ(GetFileAttr(Path("swap"), attr), kDosPathNotFound);
  EXPECT_EQ(GetFileAttr(Path("swap/none"), attr, true), kDosFileNotFound);
  // A folder its owner may not write is read-only, even to root.
  ASSERT_EQ(chmod(Path("swap").c_str(), 0555), 0);
  ASSERT_EQ(GetFileAttr(Path("swap"), attr, true), 0);
  // The attribute follows the owner's write bit in the mode. A trial access would succeed for root
  // and miss it.
  EXPECT_EQ(attr, kAttrDirectory | kAttrReadOnly);
  // Write permission is given back because an ordinary user could not delete the entries of this
  // folder without it.
  ASSERT_EQ(chmod(Path("swap").c_str(), 0755), 0);
}

// ---------------------------------------------------------------- expansion

TEST_F(DosTree, ExpandDosPathGivesTheFullUpperCasedForm) {
  Board();
  // Expansion works on the text, so none of these names has to exist. Slashes of both kinds become
  // backslashes, "." and ".." are folded away, wildcards stay, and a trailing backslash is kept:
  // \a/b\..\c gives C:\A\C.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"kivodata\\node1.dat", "C:\\KIVOZQ\\KIVODATA\\NODE1.DAT"},
      {"\\a/b\\..\\c", "C:\\A\\C"},
      {".\\x\\.\\y", "C:\\KIVOZQ\\X\\Y"},
      {"c:", "C:\\KIVOZQ"},
      {"C:\\", "C:\\"},
      {"\\KIVOZQ\\", "C:\\KIVOZQ\\"},
      {"d:foo", "D:\\FOO"},  // a drive without a root expands from its root
      {"*.dat", "C:\\KIVOZQ\\*.DAT"},
  };
  for (const Case& c : cases) EXPECT_EQ(ExpandDosPath(c.in), c.out) << c.in;
}

// ---------------------------------------------------------------- names and wildcards

TEST(DosNames, Valid83) {
  struct Case {
    const char* name;
    bool valid;
  } cases[] = {
      {"NODE1.DAT", true}, {"node1.dat", true}, {"A", true}, {"ABCDEFGH.IJK", true},
      {"ABCDEFGHI", false}, {"A.IJKL", false}, {"A.", false}, {".A", false},
      {".", false}, {"..", false}, {"", false}, {"A.B.C", false},
      {"A B", false}, {"A*", false}, {"A?.X", false}, {"A+B", false},
      {"$$$.TMP", true}, {"~1!#%&-@", true}, {"C:\\DIR\\FILE.TXT", true}, {"DIR\\", false},
      {"LongFileName.txt", false}, {"X.Y\x7f", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsValid83(c.name), c.valid) << c.name;
}

// DOS compares the padded 8+3 form: "*" is "*." (names without extension)
// and only "*.*" matches everything.
TEST(DosNames, WildcardsFollowDos) {
  // Both sides are padded with blanks to 8+3 before comparing. In NODE?.DAT the "?" meets a blank
  // for NODE.DAT and matches, but NODE12.DAT has a sixth character against a blank. An asterisk
  // fills the rest of its part with "?", so N*E.DAT acts as N*.DAT. A folder in front of the
  // pattern is ignored.
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.*", "NODE1.DAT", true},
      {"*.*", "README", true},
      {"*", "README", true},
      {"*", "NODE1.DAT", false},  // "*" has a blank extension
      {"*.", "README", true},
      {"*.", "NODE1.DAT", false},
      {"*.DAT", "node1.dat", true},
      {"*.dat", "NODE1.DAT", true},
      {"*.DAT", "NODE1.DA", false},
      {"*.DA?", "NODE1.DA", true},  // "?" matches the padding
      {"NODE?.DAT", "NODE1.DAT", true},
      {"NODE?.DAT", "NODE.DAT", true},
      {"NODE?.DAT", "NODE12.DAT", false},
      {"NODE??", "NODE1", true},
      {"NODE?", "NODE1.DAT", false},
      {"N*E.DAT", "NODE1.DAT", true},  // after "*" the part is ignored
      {"N*E.DAT", "NX.DAT", true},
      {"*1.DAT", "NODE2.DAT", true},
      {"????????.???", "ABCDEFGH.IJK", true},
      {"?.*", "AB.C", false},
      {"LONGFILENAME.*", "LONGFILE.X", true},  // pattern parts are cut to 8+3
      {"*.*", "LongFileName.txt", false},      // not 8.3: never matches
      {"*.*", ".hidden", false},
      {"", "A", false},
      {"C:\\DIR\\*.TXT", "A.TXT", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchDosWildcard(c.pattern, c.name), c.match) << c.pattern << " vs " << c.name;
  }
}

// ---------------------------------------------------------------- folder scans

TEST_F(DosTree, FindListsValidNamesUpperCasedInStableOrder) {
  Board();
  for (const char* n : {"b.txt", "A.TXT", "c.Txt", "LongFileName.txt", ".hidden", "noext", "x.y.z", "dup.txt",
                        "DUP.TXT", "has space.txt"}) {
    // Each file holds its own name, which later shows which of dup.txt and DUP.TXT was opened.
    File(std::string("board/KIVOZQ/") + n, n);
  }
  Dir("board/KIVOZQ/Sub");
  Dir("board/KIVOZQ/sub.dir");
  // A named pipe has a valid DOS name but is neither file nor folder, so the scans below must
  // leave it out.
  ASSERT_EQ(mkfifo(Path("board/KIVOZQ/PIPE").c_str(), 0600), 0);

  // Without the directory bit in the mask, SUB and SUB.DIR are skipped. The long, hidden,
  // double-dotted and spaced names have no 8.3 form and do not appear in any of the lists.
  EXPECT_EQ(FindAll("*.*", kAttrReadOnly | kAttrArchive),
            (std::vector<std::string>{"A.TXT", "B.TXT", "C.TXT", "DUP.TXT", "NOEXT"}));
  EXPECT_EQ(FindAll("*.*", kAttrAnyFile),
            (std::vector<std::string>{"A.TXT", "B.TXT", "C.TXT", "DUP.TXT", "NOEXT", "SUB", "SUB.DIR"}));
  // The blank extension of "*" drops SUB.DIR but keeps SUB.
  EXPECT_EQ(FindAll("*", kAttrAnyFile), (std::vector<std::string>{"NOEXT", "SUB"}));
  EXPECT_EQ(FindAll("?.TXT", 0), (std::vector<std::string>{"A.TXT", "B.TXT", "C.TXT"}));
  EXPECT_EQ(FindAll("\\KIVOZQ\\*.TXT", 0), (std::vector<std::string>{"A.TXT", "B.TXT", "C.TXT", "DUP.TXT"}));
  // A drive letter without a backslash scans that drive's current folder.
  EXPECT_EQ(FindAll("C:*.TXT", 0), (std::vector<std::string>{"A.TXT", "B.TXT", "C.TXT", "DUP.TXT"}));

  // Names equal but for case come once, as the file a lookup would open.
  SearchRec rec;
  ASSERT_EQ(FindFirst("DUP.TXT", 0, rec), 0);
  std::string opened;
  ASSERT_EQ(ReadWholeFile(rec.name, opened), 0);
  EXPECT_EQ(opened, "DUP.TXT");
  EXPECT_EQ(FindNext(rec), kDosNoMoreFiles);
  // Asking again after the end must give the same answer, not restart or fail in another way.
  EXPECT_EQ(FindNext(rec), kDosNoMoreFiles);
}

TEST_F(DosTree, FindReportsSizeTimeAndAttributes) {
  Board();
  File("board/KIVOZQ/DATA.BIN", std::string(1234, 'z'));
  File("board/KIVOZQ/RO.TXT", "r");
  ASSERT_EQ(chmod(Path("board/KIVOZQ/RO.TXT").c_str(), 0444), 0);
  Dir("board/KIVOZQ/FOLDER");
  // The seconds are even because a DOS time stores them in steps of two; an odd value would not
  // come back equal.
  uint32_t when = PackDosDateTime(2001, 9, 8, 7, 6, 4);
  ASSERT_EQ(SetFileTime("DATA.BIN", when), 0);

  SearchRec rec;
  ASSERT_EQ(FindFirst("data.bin", 0, rec), 0);
  EXPECT_EQ(rec.name, "DATA.BIN");
  EXPECT_EQ(rec.size, 1234);
  EXPECT_EQ(rec.time, when);
  EXPECT_EQ(rec.attr, kAttrArchive);
  // A read-only file is found with a mask of 0, so that bit is reported but is not needed to see
  // the file.
  ASSERT_EQ(FindFirst("RO.TXT", 0, rec), 0);
  EXPECT_EQ(rec.attr, kAttrArchive | kAttrReadOnly);
  ASSERT_EQ(FindFirst("FOLDER", kAttrDirectory, rec), 0);
  EXPECT_EQ(rec.attr, kAttrDirectory);
  EXPECT_EQ(rec.size, 0);
  // The entry exists, yet a folder is returned only if the mask asks for folders.
  EXPECT_EQ(FindFirst("FOLDER", kAttrArchive, rec), kDosNoMoreFiles);
  // A mask with just the volume bit asks for a disk label, so the ordinary files here do not count
  // as matches.
  EXPECT_EQ(FindFirst("*.*", kAttrVolume, rec), kDosNoMoreFiles);  // no label
}

TEST_F(DosTree, FindErrors) {
  Board();
  File("board/KIVOZQ/A.TXT");
  // A good folder with no match gives no more files, and so does a pattern that ends in a
  // backslash and has no name part. A folder part that is missing, is a file or climbs above the
  // root gives path not found.
  struct Case {
    const char* pattern;
    int error;
  } cases[] = {
      {"*.GIF", kDosNoMoreFiles},
      {"NOSUCH\\*.*", kDosPathNotFound},
      {"A.TXT\\*.*", kDosPathNotFound},
      {"Q:*.*", kDosInvalidDrive},
      {"..\\..\\*.*", kDosPathNotFound},
      {"\\KIVOZQ\\", kDosNoMoreFiles},
  };
  for (const Case& c : cases) {
    SearchRec rec;
    EXPECT_EQ(FindFirst(c.pattern, kAttrAnyFile, rec), c.error) << c.pattern;
  }
  SearchRec never;
  // A record that FindFirst has not filled holds an empty scan, so FindNext ends at once.
  EXPECT_EQ(FindNext(never), kDosNoMoreFiles);
}

// ---------------------------------------------------------------- folder and file operations

TEST_F(DosTree, MakeRemoveEraseRename) {
  Board();
  File("board/KIVOZQ/Old.Txt", "old");
  File("board/KIVOZQ/Other.Txt", "other");
  File("board/KIVOZQ/Full/IN.TXT");

  EXPECT_EQ(MakeDir("NewDir"), 0);
  EXPECT_TRUE(Exists("board/KIVOZQ/NewDir"));
  // NewDir exists under another case, and for DOS that is the same name.
  EXPECT_EQ(MakeDir("NEWDIR"), kDosAccessDenied);
  EXPECT_EQ(MakeDir("NO\\SUCH"), kDosPathNotFound);
  EXPECT_EQ(MakeDir("W*"), kDosPathNotFound);
  EXPECT_EQ(RemoveDir("newdir"), 0);
  EXPECT_FALSE(Exists("board/KIVOZQ/NewDir"));
  // A missing folder is path not found for RemoveDir, where EraseFile reports a missing file as
  // file not found.
  EXPECT_EQ(RemoveDir("newdir"), kDosPathNotFound);
  EXPECT_EQ(RemoveDir("FULL"), kDosAccessDenied);
  // A file is no folder to RemoveDir, so the answer is the same as for a missing one.
  EXPECT_EQ(RemoveDir("OLD.TXT"), kDosPathNotFound);
  // This is the working folder, which has an error code of its own. The root is refused too, but
  // as access denied.
  EXPECT_EQ(RemoveDir("\\KIVOZQ"), kDosCurrentDirectory);
  EXPECT_EQ(RemoveDir("\\"), kDosAccessDenied);

  EXPECT_EQ(EraseFile("NOPE.TXT"), kDosFileNotFound);
  EXPECT_EQ(EraseFile("NOPE\\A.TXT"), kDosPathNotFound);
  EXPECT_EQ(EraseFile("FULL"), kDosAccessDenied);
  EXPECT_EQ(EraseFile("*.TXT"), kDosFileNotFound);  // no wildcards here
  EXPECT_EQ(EraseFile("X:\\A"), kDosInvalidDrive);

  // An existing target is not overwritten, although a plain POSIX rename would replace it without
  // notice.
  EXPECT_EQ(RenameFile("OLD.TXT", "OTHER.TXT"), kDosAccessDenied);
  EXPECT_EQ(Content("board/KIVOZQ/Other.Txt"), "other");
  EXPECT_EQ(RenameFile("OLD.TXT", "D:\\OLD.TXT"), kDosNotSameDevice);
  EXPECT_EQ(RenameFile("NOPE.TXT", "X.TXT"), kDosFileNotFound);
  // A rename may move a file to another folder on the same drive, and the new name keeps the case
  // it was given.
  EXPECT_EQ(RenameFile("OLD.TXT", "FULL\\Moved.Txt"), 0);
  EXPECT_EQ(Content("board/KIVOZQ/Full/Moved.Txt"), "old");
  // The target exists under another case, but it is the source itself, so the rule against
  // existing targets does not apply.
  EXPECT_EQ(RenameFile("FULL\\MOVED.TXT", "full\\moved.txt"), 0);  // a change of case
  EXPECT_EQ(Listing("board/KIVOZQ/Full"), (std::vector<std::string>{"IN.TXT", "moved.txt"}));
  // Folders can be renamed as well, and their content goes with them.
  EXPECT_EQ(RenameFile("\\KIVOZQ\\FULL", "\\KIVOZQ\\FULL2"), 0);
  EXPECT_TRUE(Exists("board/KIVOZQ/FULL2/moved.txt"));

  EXPECT_EQ(EraseFile("full2\\in.txt"), 0);
  EXPECT_FALSE(Exists("board/KIVOZQ/FULL2/IN.TXT"));
  File("board/KIVOZQ/RO.TXT");
  ASSERT_EQ(chmod(Path("board/KIVOZQ/RO.TXT").c_str(), 0444), 0);
  // Unlinking on the host needs write permission on the folder and not on the file, so this
  // refusal has to come from a check of the file's mode.
  EXPECT_EQ(EraseFile("RO.TXT"), kDosAccessDenied);  // read-only, even for root
  uint8_t attr = 0;
  ASSERT_EQ(GetFileAttr("RO.TXT", attr), 0);
  EXPECT_EQ(attr, kAttrReadOnly | kAttrArchive);
}

TEST_F(DosTree, OtherDrivesCurrentFolderCannotBeRemoved) {
  Board();
  Dir("d/SUB");
  setenv("KIVO_DRIVE_D", Path("d").c_str(), 1);
  // The variable for D was set after Board, so the drives must be read again before D can be used.
  ASSERT_EQ(InitDrives(), 0);
  ASSERT_EQ(ChangeDir("D:\\SUB"), 0);
  // D is not the current drive, so the host working folder is elsewhere; the refusal rests on the
  // folder remembered for D.
  EXPECT_EQ(RemoveDir("D:\\SUB"), kDosCurrentDirectory);
  // Once D is back at its root, the same folder is free to go.
  ASSERT_EQ(ChangeDir("D:\\"), 0);
  EXPECT_EQ(RemoveDir("D:\\SUB"), 0);
}

// ---------------------------------------------------------------- errors

TEST(DosErrors, FromErrno) {
  // Several host errors share one DOS code: permission, read-only file system and is-a-directory
  // all become 5, while a full disk, an exceeded quota and a file too large all become 101, disk
  // write error.
  struct Case {
    int err;
    int dos;
  } cases[] = {
      {0, 0},          {ENOENT, 2},  {ENOTDIR, 3}, {ENAMETOOLONG, 3}, {EMFILE, 4}, {ENFILE, 4},
      {EACCES, 5},     {EPERM, 5},   {EROFS, 5},   {EISDIR, 5},       {EBADF, 6},  {ENOMEM, 8},
      {EXDEV, 17},     {EEXIST, 80}, {ENOSPC, 101}, {EDQUOT, 101},    {EFBIG, 101},
  };
  for (const Case& c : cases) EXPECT_EQ(DosErrorFromErrno(c.err), c.dos) << c.err;
  EXPECT_EQ(DosErrorText(2), "file not found");
  EXPECT_EQ(DosErrorText(3), "path not found");
  EXPECT_EQ(DosErrorText(101), "disk write error");
  // A code without a text of its own still gives a message with its number.
  EXPECT_EQ(DosErrorText(999), "error 999");
}

// ---------------------------------------------------------------- dates

TEST(DosDates, PackAndUnpack) {
  // The date is the high word, with 7 bits for years since 1980, 4 for the month and 5 for the
  // day. The time is the low word, with 5, 6 and 5 bits. For 2024-03-15 13:45:30 this gives 44<<9
  // | 3<<5 | 15 = 0x586F and 13<<11 | 45<<5 | 15 = 0x6DAF.
  struct Case {
    int y, mo, d, h, mi, s;
    uint32_t packed;
  } cases[] = {
      {1980, 1, 1, 0, 0, 0, 0x00210000u},
      {2024, 3, 15, 13, 45, 30, 0x586F6DAFu},
      {2107, 12, 31, 23, 59, 58, 0xFF9FBF7Du},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PackDosDateTime(c.y, c.mo, c.d, c.h, c.mi, c.s), c.packed) << c.y;
    int y, mo, d, h, mi, s;
    UnpackDosDateTime(c.packed, y, mo, d, h, mi, s);
    EXPECT_EQ(std::vector<int>({y, mo, d, h, mi, s}), std::vector<int>({c.y, c.mo, c.d, c.h, c.mi, c.s}));
  }
  // Seconds go in two-second steps; fields out of range do not spill over.
  EXPECT_EQ(PackDosDateTime(2024, 3, 15, 13, 45, 31), 0x586F6DAFu);
  // Each field is clamped by itself: 1970 becomes 1980, month 13 becomes 12, day 40 becomes 31,
  // and 25:70:99 becomes 23:59:59. Without that, month 13 would still fit its 4 bits, but day 40
  // would run into the month.
  EXPECT_EQ(PackDosDateTime(1970, 13, 40, 25, 70, 99), PackDosDateTime(1980, 12, 31, 23, 59, 59));
}

TEST_F(DosTree, FileTimesAreLocalDosTimes) {
  Board();
  File("board/KIVOZQ/T.DAT");
  struct tm tm{};
  tm.tm_year = 2019 - 1900;
  // Months count from 0 in struct tm, so 6 is July, which is month 7 in the packed form.
  tm.tm_mon = 6;
  tm.tm_mday = 21;
  tm.tm_hour = 18;
  tm.tm_min = 30;
  tm.tm_sec = 11;
  // A negative value lets mktime work out whether daylight saving applies, so the test holds in
  // different time zones.
  tm.tm_isdst = -1;
  struct utimbuf ut{};
  ut.actime = ut.modtime = mktime(&tm);
  ASSERT_EQ(utime(Path("board/KIVOZQ/T.DAT").c_str(), &ut), 0);
  uint32_t packed = 0;
  ASSERT_EQ(GetFileTime("t.dat", packed), 0);
  // The 11 seconds come back as 10, since the packed time drops the odd second.
  EXPECT_EQ(packed, PackDosDateTime(2019, 7, 21, 18, 30, 10));

  uint32_t when = PackDosDateTime(1999, 12, 31, 23, 59, 58);
  ASSERT_EQ(SetFileTime("T.DAT", when), 0);
  ASSERT_EQ(GetFileTime("T.DAT", packed), 0);
  EXPECT_EQ(packed, when);

  ut.actime = ut.modtime = 0;  // 1970: before DOS dates begin
  ASSERT_EQ(utime(Path("board/KIVOZQ/T.DAT").c_str(), &ut), 0);
  ASSERT_EQ(GetFileTime("T.DAT", packed), 0);
  // The whole stamp moves to the first DOS moment, not just the year, so the local hour of the
  // host's time zone does not show through.
  EXPECT_EQ(packed, PackDosDateTime(1980, 1, 1, 0, 0, 0));

  EXPECT_EQ(GetFileTime("NONE.DAT", packed), kDosFileNotFound);
  EXPECT_EQ(SetFileTime("NO\\NONE.DAT", when), kDosPathNotFound);
  // Starting at -1 makes sure that the size below was really written by the call.
  int64_t size = -1;
  ASSERT_EQ(GetFileSize("T.DAT", size), 0);
  EXPECT_EQ(size, 1);
}

// ---------------------------------------------------------------- disk space

TEST_F(DosTree, DiskFreeIsMeasuredWhereThePathWouldBe) {
  Board();
  struct statvfs vfs{};
  ASSERT_EQ(statvfs(Path("board").c_str(), &vfs), 0);
  EXPECT_GT(DiskFreeBytes("C:\\"), 0);
  // A path that does not exist yet is measured at its closest existing parent, so space can be
  // checked before a file is created.
  EXPECT_GT(DiskFreeBytes("\\NO\\SUCH\\FILE.DAT"), 0);  // nearest existing folder
  EXPECT_GT(DiskFreeBytes(Path("board/none/none"), true), 0);
  // An unknown drive or a path above the root gives -1, which cannot be confused with a full disk
  // at 0.
  EXPECT_EQ(DiskFreeBytes("Q:\\"), -1);
  EXPECT_EQ(DiskFreeBytes("..\\..\\.."), -1);
  // Larger than 32 bits can hold wherever the disk is that large.
  if (static_cast<unsigned long long>(vfs.f_bavail) * vfs.f_frsize > 0xFFFFFFFFull) {
    // A result held in 32 bits could not pass this. The check is made only if the host reports
    // more than 4 GiB available, as smaller disks cannot show the difference.
    EXPECT_GT(DiskFreeBytes("C:\\"), int64_t{0xFFFFFFFF});
  }
}

TEST_F(DosTree, DiskFreeStandInAnswersForItsFolderAndBelow) {
  Board();
  Dir("board/KIVOZQ/SUB");
  Dir("board/KIVOZQ/SUBX");
  // Settings are tied to host folders and answer for what lies below them, so a test can imitate a
  // nearly full disk.
  fault::SetDiskFree(Path("board"), 1000);
  fault::SetDiskFree(Path("board/KIVOZQ/SUB/"), 5);  // a trailing "/" is the same folder
  EXPECT_EQ(DiskFreeBytes("C:\\"), 1000);
  EXPECT_EQ(DiskFreeBytes("C:\\KIVOZQ\\SUB"), 5);
  EXPECT_EQ(DiskFreeBytes("C:\\KIVOZQ\\SUB\\NEW.DAT"), 5);  // the deepest folder set wins
  // The comparison goes by whole path parts: SUBX is not inside SUB and falls back to the setting
  // for the board.
  EXPECT_EQ(DiskFreeBytes("C:\\KIVOZQ\\SUBX"), 1000);      // a name that only starts the same
  EXPECT_EQ(DiskFreeBytes(Path("board/KIVOZQ/SUB/x"), true), 5);
  EXPECT_GT(DiskFreeBytes(Path("other"), true), 0);  // outside: measured
  EXPECT_NE(DiskFreeBytes(Path("other"), true), 1000);
  // A new value for the same folder replaces the old 1000, and -1 imitates a failed measurement.
  fault::SetDiskFree(Path("board"), -1);
  EXPECT_EQ(DiskFreeBytes("C:\\"), -1);
  // Reset drops the settings for both folders, so the next call measures the real disk again.
  fault::Reset();
  EXPECT_GT(DiskFreeBytes("C:\\KIVOZQ\\SUB"), 5);
}

TEST_F(DosTree, EraseFileTakesAHostPathOnlyWhenAllowed) {
  Board();
  File("host/f.txt");
  Dir("host/folder");
  // Host paths must be enabled by the caller; otherwise the call fails and the file stays, as the
  // next check confirms.
  EXPECT_EQ(EraseFile(Path("host/f.txt")), kDosPathNotFound);  // a DOS path on drive C
  EXPECT_TRUE(Exists("host/f.txt"));
  EXPECT_EQ(EraseFile(Path("host/f.txt"), true), 0);
  EXPECT_FALSE(Exists("host/f.txt"));
  EXPECT_EQ(EraseFile(Path("host/f.txt"), true), kDosFileNotFound);
  EXPECT_EQ(EraseFile(Path("host/none/f.txt"), true), kDosPathNotFound);
  // Enabling host paths does not widen what can be erased: a folder is refused here as it is on a
  // DOS drive.
  EXPECT_EQ(EraseFile(Path("host/folder"), true), kDosAccessDenied);
  // DOS paths still resolve on their drive when host paths are allowed.
  File("board/KIVOZQ/W.DAT");
  EXPECT_EQ(EraseFile("W.DAT", true), 0);
  EXPECT_FALSE(Exists("board/KIVOZQ/W.DAT"));
}
