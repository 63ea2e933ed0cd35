#!/usr/bin/env python3
"""Two games saving into one folder at the same instant: each pair of runs of the headless
replay starts together in a folder of its own, each plays the same short game to a new high
score, types its own name and quits; then both names must be in trevlo3.txt, which must be a
whole table, and nothing else may be left in the folder. One game's save must never lose the
other's score, however their saves overlap.

Usage: python3 tests/soak/save_race.py REPLAY [--pairs N] [--folder DIR] [--keep-going]
  REPLAY      the build's trevlo3-replay
  --pairs N   how many pairs to play (default 100, about ten seconds; a long campaign: 5000)
  --folder D  where the pairs' folders are made (default: a fresh one under the system's
              temporary folder, removed at the end)
  --keep-going  play every pair even after a loss (the default stops at the first one)

Prints "N pairs, N with both scores" and each pair that lost a score; status 1 on a loss.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

# With --seed 1 the game ends with its eighth ball landing (17 points) and the entry opens at
# poll 1778; each Space starts the next ball at once, so the run takes a few hundredths of a
# second and both saves of a pair come within a few milliseconds of each other.
GAME_KEYS = [(1, "Enter"), (3, "Space"), (531, "Space"), (622, "Space"), (746, "Space"),
             (836, "Space"), (927, "Space"), (1378, "Space"), (1437, "Space"), (1690, "Space")]
FIRST_NAME_POLL = 1780
POLLS_AT_MOST = 2400


def key_script(name):
    """The game, the name typed and stored, the closing line passed and the menu quit."""
    keys = list(GAME_KEYS)
    poll = FIRST_NAME_POLL
    for character in name:
        keys.append((poll, character))
        poll += 1
    keys += [(poll, "Enter"), (poll + 2, "Space"), (poll + 8, "Esc"), (poll + 9, "Esc")]
    return "".join(f"{at} {key}\n" for at, key in keys)


def table_text(entries, settings="0,-1,-1,2000,-1"):
    """A table as a save writes it: names filled to 16 characters, CR LF line ends."""
    lines = []
    for name, score in entries:
        lines += [name.ljust(16), str(score)]
    lines.append(settings)
    return "".join(line + "\r\n" for line in lines).encode("latin-1")


# Sixteen low scores, so that both games' 17 points enter the table and neither pushes the
# other out: a lost name can only be a lost save.
START_TABLE = table_text([("Nobody", 16 - i) for i in range(16)])


def names_in(table):
    lines = table.split(b"\r\n")
    return [lines[k].rstrip(b" ").decode("latin-1") for k in range(0, 32, 2)]


def is_whole_table(table):
    lines = table.split(b"\r\n")
    return len(lines) == 34 and lines[-1] == b"" and all(b"\r" not in line for line in lines)


def play_pair(replay, folder, number):
    """Both runs started together; what went wrong with the pair, or None."""
    os.makedirs(folder)
    with open(os.path.join(folder, "trevlo3.txt"), "wb") as file:
        file.write(START_TABLE)
    names = [f"Left{number}", f"Right{number}"]
    scripts = []
    for name in names:
        script = os.path.join(os.path.dirname(folder), f"{os.path.basename(folder)}-{name}.keys")
        with open(script, "w") as file:
            file.write(key_script(name))
        scripts.append(script)
    runs = [subprocess.Popen([replay, "--keys", script, "--seed", "1", "--dir", folder,
                              "--passes", str(POLLS_AT_MOST)],
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
            for script in scripts]
    ends = [(run.wait(), run.stderr.read().decode(errors="replace")) for run in runs]
    for run in runs:
        run.stderr.close()
    for script in scripts:
        os.remove(script)
    for (status, said), name in zip(ends, names):
        if status != 0 or said:
            return f"{name}'s run ended with status {status}: {said.strip()}"
    with open(os.path.join(folder, "trevlo3.txt"), "rb") as file:
        table = file.read()
    if not is_whole_table(table):
        return "trevlo3.txt is not a whole table"
    lost = [name for name in names if name not in names_in(table)]
    if lost:
        return "lost " + " and ".join(lost) + "'s score"
    left = sorted(set(os.listdir(folder)) - {"trevlo3.txt"})
    if left:
        return "left " + ", ".join(left) + " in the folder"
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("replay")
    parser.add_argument("--pairs", type=int, default=100)
    parser.add_argument("--folder")
    parser.add_argument("--keep-going", action="store_true")
    options = parser.parse_args()
    replay = os.path.abspath(options.replay)
    root = options.folder or tempfile.mkdtemp(prefix="trevlo3-save-race-")
    os.makedirs(root, exist_ok=True)
    played = whole = 0
    for number in range(1, options.pairs + 1):
        folder = os.path.join(root, f"pair{number}")
        fault = play_pair(replay, folder, number)
        played += 1
        if fault:
            print(f"pair {number}: {fault}")
            if not options.keep_going:
                break
        else:
            whole += 1
            shutil.rmtree(folder)
    print(f"{played} pairs, {whole} with both scores")
    if not options.folder and whole == played:
        shutil.rmtree(root)
    return 0 if whole == played == options.pairs else 1


if __name__ == "__main__":
    sys.exit(main())
