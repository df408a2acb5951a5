#!/usr/bin/env python3
"""Checks that no library of the tree includes a header of a library it may
not use.  What each library may use is read from the CMake files (the DEPS
of tallowick_library, the libraries an INTERFACE or STATIC library links),
so it is written only there; a folder without a library of its own belongs
to the library of the folder above it.

  check_layers.py SOURCE_DIR     prints each violation, exit code 1 if any
"""
import os
import re
import sys

LIBRARY_DIRS = ["platform", "services", "textui", "config", "gfxui", "photo", "convert"]


def cmake_libraries(root):
    """library name -> (folder or None, set of libraries it uses)"""
    libs = {}
    for top in LIBRARY_DIRS:
        for folder, _, files in os.walk(os.path.join(root, top)):
            if "CMakeLists.txt" not in files:
                continue
            text = open(os.path.join(folder, "CMakeLists.txt")).read()
            text = re.sub(r"#.*", "", text)
            rel = os.path.relpath(folder, root)
            for m in re.finditer(r"tallowick_library\(\s*(\w+)([^)]*)\)", text):
                words = m.group(2).split()
                deps = set(words[words.index("DEPS") + 1:]) if "DEPS" in words else set()
                libs[m.group(1)] = (rel, deps)
            for m in re.finditer(r"add_library\(\s*(\w+)\s+(STATIC|INTERFACE)", text):
                libs.setdefault(m.group(1), (rel if m.group(2) == "STATIC" else None, set()))
            for m in re.finditer(r"target_link_libraries\(\s*(\w+)\s+(?:PUBLIC|INTERFACE|PRIVATE)([^)]*)\)", text):
                if m.group(1) in libs:
                    folder_of, deps = libs[m.group(1)]
                    libs[m.group(1)] = (folder_of, deps | set(m.group(2).split()))
    return libs


def closure(libs, name, seen=None):
    seen = set() if seen is None else seen
    for dep in libs.get(name, (None, set()))[1]:
        if dep in libs and dep not in seen:
            seen.add(dep)
            closure(libs, dep, seen)
    return seen


def owner(folders, path):
    """The library whose folder holds the file: the deepest that does."""
    best = None
    for folder, lib in folders.items():
        if path.startswith(folder + "/") and (best is None or len(folder) > len(best[0])):
            best = (folder, lib)
    return best[1] if best else None


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "."
    libs = cmake_libraries(root)
    folders = {folder: name for name, (folder, _) in libs.items() if folder}
    bad = 0
    for top in LIBRARY_DIRS:
        for folder, _, files in os.walk(os.path.join(root, top)):
            for f in files:
                if not f.endswith((".h", ".cpp")):
                    continue
                path = os.path.relpath(os.path.join(folder, f), root)
                lib = owner(folders, path)
                allowed = closure(libs, lib) | {lib}
                for n, line in enumerate(open(os.path.join(root, path)), 1):
                    m = re.match(r'#include "([^"]+)"', line)
                    if not m:
                        continue
                    used = owner(folders, m.group(1))
                    if used is not None and used not in allowed:
                        print("%s:%d: %s (%s) may not use %s (%s)" % (path, n, m.group(1), used, lib, used))
                        bad += 1
    return 1 if bad else 0


sys.exit(main())
