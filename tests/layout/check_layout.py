#!/usr/bin/env python3
"""The layout's rules, checked on the tree: every include of what the game ships runs down
the rooms, from the arithmetic at the floor to the programs at the top (the one call that runs
up, by the game's design, is GAME handing the score to ADDSCORE); no two files include each
other; nothing the game ships includes tools/; a room's own headers (picture/raster.h, the
rasteriser's state) are included and named only inside it; no room holds more than a third
of the lines of what the game ships.

Usage: python3 tests/layout/check_layout.py [ROOT]   (prints what it found; status 1 on a fault)
"""
import os
import re
import sys

# The rooms from the floor up; a file may include its own room's files and those below. The
# lowest are the game library's, which the build lists in TREVLO_GAME_ROOMS (GAME_LIBRARY).
ROOMS = ["numeric", "picture", "platform", "world", "weather", "frame", "game", "shell",
         "record", "hosts", "program"]
# The hosts stand side by side: none includes another.
HOSTS = ["hosts/headless", "hosts/sdl", "hosts/web"]
# Above everything the game ships: they may include any room, and nothing shipped includes them.
DEVELOPING = ["tools", "tests", "bench", "fuzz"]
# The one include that runs up: GAME hands the final score to ADDSCORE.
UPWARD_ALLOWED = {("game/game_loop.cpp", "shell/score_entry.h")}
GAME_LIBRARY = os.path.join("cmake", "trevlo_game_library.cmake")
# A room's own headers and the namespace of each: no file outside the room includes or names them.
OWN_HEADERS = {"picture/raster.h": "raster::"}
SOURCE_ENDINGS = (".cpp", ".h", ".inc")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def sources(root):
    for top in ROOMS + DEVELOPING:
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs[:] = [d for d in dirs if d != "node_modules"]
            for name in sorted(files):
                if name.endswith(SOURCE_ENDINGS):
                    yield os.path.relpath(os.path.join(folder, name), root)


def game_library_faults(root):
    """The build's game library is made of the lowest rooms here, in the same order."""
    with open(os.path.join(root, GAME_LIBRARY), encoding="utf-8") as f:
        listed = re.search(r"^set\(TREVLO_GAME_ROOMS\s([^)]*)\)", f.read(), re.M)
    library = listed.group(1).split() if listed else []
    if library and library == ROOMS[:len(library)]:
        return []
    return [f"{GAME_LIBRARY} builds the game of {library}; the rooms here start "
            f"{ROOMS[:max(len(library), 1)]}"]


def room_of(path):
    for host in HOSTS:
        if path.startswith(host + "/"):
            return host
    return path.split("/", 1)[0]


def rank(room):
    top = room.split("/", 1)[0]
    return ROOMS.index(top) if top in ROOMS else len(ROOMS)


def includes(root, path):
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
        text = f.read()
    found = []
    for name in INCLUDE.findall(text):
        if os.path.exists(os.path.join(root, name)):
            found.append(name)
        elif os.path.exists(os.path.join(root, os.path.dirname(path), name)):
            found.append(os.path.normpath(os.path.join(os.path.dirname(path), name)))
    return found


def shipped_lines(root):
    """Lines per room of what the game ships: every tracked-looking source outside the
    developing folders and the build trees."""
    counts = {}
    skip = set(DEVELOPING) | {".git"}
    for folder, dirs, files in os.walk(root):
        rel = os.path.relpath(folder, root)
        top = rel.split(os.sep, 1)[0]
        if top in skip or top.startswith("build") or "node_modules" in rel.split(os.sep):
            dirs[:] = []
            continue
        for name in files:
            if name.endswith(".md"):
                continue
            path = os.path.join(folder, name)
            try:
                with open(path, encoding="utf-8") as f:
                    lines = sum(1 for _ in f)
            except (UnicodeDecodeError, OSError):
                continue  # pictures and other binaries
            room = os.path.relpath(folder, root)
            counts[room] = counts.get(room, 0) + lines
    return counts


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                           os.path.join(os.path.dirname(__file__), "..", ".."))
    faults = []
    graph = {}
    for path in sources(root):
        graph[path] = includes(root, path)
    for path, targets in graph.items():
        here = room_of(path)
        for target in targets:
            there = room_of(target)
            if path.split("/", 1)[0] not in DEVELOPING and there.split("/", 1)[0] in DEVELOPING:
                faults.append(f"{path} includes {target}: nothing the game ships includes {there}/")
            elif here in HOSTS and there in HOSTS and here != there:
                faults.append(f"{path} includes {target}: one host includes another")
            elif rank(there) > rank(here) and (path, target) not in UPWARD_ALLOWED:
                faults.append(f"{path} includes {target}: {here} stands below {there}")
            if target in OWN_HEADERS and here != there:
                faults.append(f"{path} includes {target}: only {there}/ includes its own headers")
            if path in graph.get(target, []) and path < target:
                faults.append(f"{path} and {target} include each other")
    faults += game_library_faults(root)
    for path in graph:
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            text = f.read()
        for header, namespace in OWN_HEADERS.items():
            if room_of(path) != room_of(header) and re.search(r"\b" + namespace, text):
                faults.append(f"{path} names {namespace}, which only {room_of(header)}/ uses")
    counts = shipped_lines(root)
    total = sum(counts.values())
    for room, lines in sorted(counts.items(), key=lambda item: -item[1]):
        if 3 * lines > total:
            faults.append(f"{room}/ holds {lines} of the {total} lines the game ships, "
                          "more than a third")
    biggest = sorted(counts.items(), key=lambda item: -item[1])[:5]
    print(f"{len(graph)} source files, {sum(len(t) for t in graph.values())} includes; "
          f"the game ships {total} lines, the largest rooms: " +
          ", ".join(f"{room}/ {lines} ({100 * lines / total:.0f} %)" for room, lines in biggest))
    for fault in faults:
        print("fault:", fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
