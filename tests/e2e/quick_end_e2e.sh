# The quick exit at its fastest, twenty times each: F12 on screens of 1024x768 and
# 1920x1080, and SIGTERM, each soon after the start. Every run must leave the whole
# settings file (the 369 bytes of the saved table) and end with status 0. How soon the
# title was shown and how soon the program was gone are printed, not checked: the
# machine is shared.
# Usage: bash tests/e2e/quick_end_e2e.sh BUILD_DIR

# shellcheck source=tests/e2e/lib.sh
. "$(dirname "$0")/lib.sh" "$1"

RUNS=20

# quick_ends HOW RUNS: starts the game RUNS times in fresh folders under $E2E_WORK, ends
# each one by HOW (f12 or sigterm) a random moment after its window showed, and prints a
# line for each run: its folder, its exit status, the milliseconds from the start to the
# title shown (the pace log's "first"), from the key or signal to the program's last line
# ("end") and to the process gone.
quick_ends() {
    python3 "$(dirname "$0")/quick_ends.py" "$1" "$2" "$GAME" "$E2E_WORK" "$TITLE"
}

# summary NAME COLUMN FILE: the median and the largest of a column of the runs' lines.
summary() {
    python3 - "$@" <<'PYTHON'
import statistics, sys
name, column, path = sys.argv[1], int(sys.argv[2]), sys.argv[3]
values = [float(line.split()[column]) for line in open(path)]
print("%s: median %.2f ms, max %.2f ms (%d runs)" % (name, statistics.median(values),
                                                     max(values), len(values)))
PYTHON
}

# ends_complete SIZE HOW: RUNS quick ends on a screen of SIZE; each file complete.
ends_complete() {
    start_display "$1"
    local runs=$E2E_WORK/runs.$BASHPID status first end gone
    quick_ends "$2" "$RUNS" >"$runs" || fail "the runs did not finish"
    [ "$(wc -l <"$runs")" -eq "$RUNS" ] || fail "expected $RUNS runs, saw $(wc -l <"$runs")"
    while read -r GAME_DIR status first end gone; do
        [ "$status" -eq 0 ] || fail "a run ended with status $status: $(cat "$GAME_DIR.stderr")"
        [ ! -s "$GAME_DIR.stderr" ] || fail "a run said on stderr: $(cat "$GAME_DIR.stderr")"
        expect_settings_file saved_settings_file 369 >/dev/null
    done <"$runs"
    note "all $RUNS files are the expected 369 bytes"
    note "$(summary "start to the title shown" 2 "$runs")"
    note "$(summary "$2 to the program's last line" 3 "$runs")"
    note "$(summary "$2 to the process gone" 4 "$runs")"
}

f12_at_1024x768() { ends_complete 1024x768 f12; }
f12_at_1920x1080() { ends_complete 1920x1080 f12; }
sigterm_at_1024x768() { ends_complete 1024x768 sigterm; }

run_scenario "F12 at 1024x768, twenty times, each file complete" f12_at_1024x768
run_scenario "F12 at 1920x1080, twenty times, each file complete" f12_at_1920x1080
run_scenario "SIGTERM at 1024x768, twenty times, each file complete" sigterm_at_1024x768
e2e_summary
