# The window tests' own library: a look at a game that has gone fails at once, naming
# the ended game, instead of waiting out every screenshot's timeout. Without it a test
# whose game ended early spent nine minutes failing to look at nothing.
# Usage: bash tests/e2e/test_library_e2e.sh BUILD_DIR

# shellcheck source=tests/e2e/lib.sh
. "$(dirname "$0")/lib.sh" "$1"

WHITE=15

# The game killed under the test: the next expect_text (forty looks of up to 10 s each
# when nothing checks) fails within a minute, and says the game ended and how.
a_look_at_a_killed_game_fails_at_once_naming_it() {
    start_display 1024x768
    start_game
    expect_text 11 29 $WHITE "-> Play Game"
    kill -KILL "$GAME_PID"
    local started=$SECONDS out status
    out=$( (expect_text 11 29 $WHITE "-> Play Game") 2>&1)
    status=$?
    local took=$((SECONDS - started))
    [ "$status" -ne 0 ] || fail "the look at a killed game passed: $out"
    [ "$took" -le 60 ] || fail "the look at a killed game took $took s to fail"
    case $out in
    *"the game has ended"*) ;;
    *) fail "the failure does not name the ended game: $out" ;;
    esac
    note "failed after $took s: $(echo "$out" | tail -n 1)"
}

# The same for a key sent to a game that has gone.
a_key_for_a_killed_game_fails_at_once() {
    start_display 1024x768
    start_game
    kill -KILL "$GAME_PID"
    wait "$GAME_PID" 2>/dev/null
    local out
    out=$( (press Return) 2>&1) && fail "a key for a killed game was sent: $out"
    case $out in
    *"the game has ended"*) ;;
    *) fail "the failure does not name the ended game: $out" ;;
    esac
}

run_scenario "a look at a killed game fails at once, naming it" a_look_at_a_killed_game_fails_at_once_naming_it
run_scenario "a key for a killed game fails at once" a_key_for_a_killed_game_fails_at_once
e2e_summary
