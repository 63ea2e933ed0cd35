#!/usr/bin/env python3
"""Two games saving into one folder at the same instant: each pair of runs of the headless
replay starts together in a folder of its own, each plays the same short game to a new high
score, types its own name and quits; then both names must be in trevlo3.txt, which must be a
whole table, and nothing else may be left in the folder. One game's save must never lose the
other's score, however their saves overlap. Then one game saves while this script holds the
folder's lock and never lets it go, as a game stopped in the middle of its save would: the
save must wait for the game's bound (SAVE_WAIT, 3 s), no longer, and still keep its score.

Usage: python3 tests/soak/save_race.py REPLAY [--pairs N] [--folder DIR] [--keep-going]
  REPLAY      the build's trevlo3-replay
  --pairs N   how many pairs to play (default 100, under ten seconds; a long campaign: 5000)
  --folder D  where the pairs' folders are made (default: a fresh one under the system's
              temporary folder, removed at the end)
  --keep-going  play every pair even after a loss (the default stops at the first one)

Prints "N pairs, N with both scores", each pair that lost a score and how long the save
beside the stuck lock took; status 1 on a loss or a save held up beyond the bound.
"""
import argparse
import fcntl
import os
import shutil
import subprocess
import sys
import tempfile
import time

# With --seed 1 the game ends with its eighth ball landing (17 points) and the entry opens at
# poll 1778; each Space starts the next ball at once, so the run takes a few hundredths of a
# second and both saves of a pair come within a few milliseconds of each other.
GAME_KEYS = [(1, "Enter"), (3, "Space"), (531, "Space"), (622, "Space"), (746, "Space"),
             (836, "Space"), (927, "Space"), (1378, "Space"), (1437, "Space"), (1690, "Space")]
FIRST_NAME_POLL = 1780
POLLS_AT_MOST = 2400
# platform/file_keeping.h: how long a save waits for the folder's lock.
SAVE_WAIT = 3.0
# What a run takes besides its wait, on a busy machine.
RUN_SLACK = 5.0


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


def prepare_folder(folder):
    os.makedirs(folder)
    with open(os.path.join(folder, "trevlo3.txt"), "wb") as file:
        file.write(START_TABLE)


def start_games(replay, folder, names):
    """A game for each name, all started at once in the folder."""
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
    return runs, scripts


def end_games(runs, scripts, names):
    """What went wrong with a run, or None, once all have ended."""
    ends = [(run.wait(), run.stderr.read().decode(errors="replace")) for run in runs]
    for run in runs:
        run.stderr.close()
    for script in scripts:
        os.remove(script)
    for (status, said), name in zip(ends, names):
        if status != 0 or said:
            return f"{name}'s run ended with status {status}: {said.strip()}"
    return None


def lost_or_left(folder, names):
    """What the folder lacks (a name, a whole table) or holds besides the table, or None."""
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


def play_pair(replay, folder, number):
    """Both runs started together; what went wrong with the pair, or None."""
    names = [f"Left{number}", f"Right{number}"]
    prepare_folder(folder)
    runs, scripts = start_games(replay, folder, names)
    return end_games(runs, scripts, names) or lost_or_left(folder, names)


def save_beside_a_stuck_lock(replay, folder):
    """One game saving while the folder's lock is held throughout: what went wrong, or None,
    and the seconds the run took."""
    names = ["Patient"]
    prepare_folder(folder)
    lock = os.open(folder, os.O_RDONLY | os.O_DIRECTORY)
    try:
        fcntl.flock(lock, fcntl.LOCK_EX)
        start = time.monotonic()
        runs, scripts = start_games(replay, folder, names)
        fault = end_games(runs, scripts, names)
        took = time.monotonic() - start
    finally:
        os.close(lock)
    if fault:
        return fault, took
    if took < SAVE_WAIT:
        return "saved without waiting for the lock", took
    if took > SAVE_WAIT + RUN_SLACK:
        return f"held up beyond the wait of {SAVE_WAIT:.0f} s", took
    return lost_or_left(folder, names), took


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
    stuck, took = save_beside_a_stuck_lock(replay, os.path.join(root, "stuck"))
    print(f"a save beside a lock never let go: {stuck or 'saved'} ({took:.1f} s)")
    passed = whole == played == options.pairs and stuck is None
    if not options.folder and passed:
        shutil.rmtree(root)
    elif not passed:
        print(f"the campaign's folders are kept in {root}")
    return 0 if passed else 1


if __name__ == "__main__":
    sys.exit(main())
