# Recorded runs: a game played in a real window with --record and --state, played
# back headless by trevlo3-replay --play and in the window by trevlo3 --play, gives
# the same final file, the same points and the same state at every poll; a
# recording cut short is refused with a message.
# Usage: bash tests/e2e/recording_e2e.sh BUILD_DIR

# shellcheck source=tests/e2e/lib.sh
. "$(dirname "$0")/lib.sh" "$1"

WHITE=15
REPLAY=$E2E_BUILD/trevlo3-replay

# last_globals TRACE NAME...: the values of these globals in the last line of a trace.
last_globals() {
    python3 - "$@" <<'PYTHON'
import json, sys
last = open(sys.argv[1], "rb").read().splitlines()[-1]
state = json.loads(last)
print(" ".join("%s=%s" % (n, state["globals"][n]) for n in sys.argv[2:]), "poll=%d" % state["poll"])
PYTHON
}

# expect_same_run LIVE_DIR RECORDING: the headless playback of the recording ends with
# the live run's trevlo3.txt and state trace, byte for byte.
expect_same_run() {
    local live=$1 recording=$2 played
    played=$(mktemp -d "$E2E_WORK/played.XXXXXX")
    "$REPLAY" --play "$recording" --dir "$played" --state "$played/state.jsonl" \
        2>"$played.stderr" || fail "trevlo3-replay --play failed: $(cat "$played.stderr")"
    cmp -s "$live/trevlo3.txt" "$played/trevlo3.txt" ||
        fail "the playback's trevlo3.txt differs from the live run's"
    [ "$(wc -l <"$live/state.jsonl")" -gt 100 ] || fail "the live trace is too short to tell"
    grep -q '"screen":"game"' "$live/state.jsonl" || fail "the live run never showed a game"
    local seen wanted
    wanted=$(last_globals "$live/state.jsonl" POINTS LIVES SLOW)
    seen=$(last_globals "$played/state.jsonl" POINTS LIVES SLOW)
    [ "$seen" = "$wanted" ] || fail "the playback ends at $seen, the live run at $wanted"
    cmp -s "$live/state.jsonl" "$played/state.jsonl" ||
        fail "the playback's state trace differs from the live run's ($(cmp "$live/state.jsonl" "$played/state.jsonl"))"
    note "the playback ends as the live run did: $wanted, trace and file the same"
}

# start_recorded_game: a game in a fresh folder with --record and --state, played a little.
start_recorded_game() {
    start_display 1024x768
    local dir
    dir=$(mktemp -d "$E2E_WORK/game.XXXXXX")
    GAME_ARGS=(--record "$dir/run.rec" --state "$dir/state.jsonl")
    start_game_in "$dir"
    play_a_game
}

play_a_game() {
    expect_text 11 29 $WHITE "-> Play Game  "
    press Return
    expect_text 10 28 $WHITE "< Press [Space] to Start >" $START_COVERED
    press space
    sleep 1
    press Right Right Up
    sleep 1.5
    press Left Down
    sleep 1
}

a_game_given_up_plays_back_the_same() {
    start_recorded_game
    local dir=$GAME_DIR
    # A running game pauses at the first Esc and is given up at the second; one
    # stopped after a landing is given up at once.
    press Escape
    sleep 0.5
    text_shown 10 35 $WHITE "< Game  Over >" $COVERED || press Escape
    expect_text 10 35 $WHITE "< Game  Over >" $COVERED
    press Escape
    expect_text 11 29 $WHITE "-> Play Game  "
    press Escape Escape
    expect_exit 0 5
    grep -q '^key [0-9]* Enter$' "$dir/run.rec" || fail "the recording holds no Enter key"
    grep -q '^end [0-9]*$' "$dir/run.rec" || fail "the recording has no end line"
    note "recorded $(grep -c '^key' "$dir/run.rec") keys and $(grep -c '^clock' "$dir/run.rec") clock readings in $(wc -c <"$dir/run.rec") bytes"
    expect_same_run "$dir" "$dir/run.rec"

    # The same recording in a window, at its own pace: the same trace again, and the
    # folder it is played in keeps no trevlo3.txt of its own.
    local watch
    watch=$(mktemp -d "$E2E_WORK/watch.XXXXXX")
    GAME_ARGS=(--play "$dir/run.rec" --state "$watch/state.jsonl")
    start_game_in "$watch"
    expect_exit 0 60
    [ ! -e "$watch/trevlo3.txt" ] || fail "playing back wrote a trevlo3.txt where it was started"
    cmp -s "$dir/state.jsonl" "$watch/state.jsonl" ||
        fail "the window's playback differs from the live run ($(cmp "$dir/state.jsonl" "$watch/state.jsonl"))"
    note "the window's playback showed the same run"
}

f12_in_a_game_plays_back_the_same() {
    start_recorded_game
    local dir=$GAME_DIR
    # Faster twice: the speed is saved, so the quit's place shows in the file.
    press Up Up F12
    expect_exit 0 5
    grep -q '^quit [0-9]' "$dir/run.rec" || fail "the recording holds no quit"
    expect_same_run "$dir" "$dir/run.rec"
}

a_recording_cut_short_is_refused() {
    local dir
    dir=$(mktemp -d "$E2E_WORK/cut.XXXXXX")
    printf 'trevlo3 recording 1\nsettings none\nclock 3600.5\nkey 3 Enter\nkey 9 Spa' >"$dir/cut.rec"
    local status=0
    "$REPLAY" --play "$dir/cut.rec" --dir "$dir" 2>"$dir/replay.stderr" || status=$?
    [ "$status" -eq 2 ] || fail "trevlo3-replay gave status $status for a cut recording"
    grep -q "cut.rec: line 5 is cut short: the recording is incomplete" "$dir/replay.stderr" ||
        fail "trevlo3-replay said: $(cat "$dir/replay.stderr")"
    printf 'trevlo3 recording 1\nsettings none\nclock 3600.5\nkey 3 Enter\n' >"$dir/no-end.rec"
    status=0
    "$GAME" --play "$dir/no-end.rec" 2>"$dir/game.stderr" || status=$?
    [ "$status" -eq 2 ] || fail "trevlo3 gave status $status for a recording without its end"
    grep -q "no-end.rec: the recording is incomplete: it has no end line" "$dir/game.stderr" ||
        fail "trevlo3 said: $(cat "$dir/game.stderr")"
    [ ! -e "$dir/trevlo3.txt" ] || fail "a refused recording still ran the game"
    note "both refused: $(head -n 1 "$dir/game.stderr")"
}

run_scenario "a game given up plays back the same" a_game_given_up_plays_back_the_same
run_scenario "F12 in a game plays back the same" f12_in_a_game_plays_back_the_same
run_scenario "a recording cut short is refused" a_recording_cut_short_is_refused
e2e_summary
