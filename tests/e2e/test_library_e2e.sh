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

# The text check reads a prompt under the game's things: three tokens and a raindrop
# drawn over the start prompt (more cells than COVERED) still read as the prompt, while
# the prompt in another colour, or a wrong letter beyond the cells allowed, do not.
the_text_check_reads_a_prompt_under_tokens_but_not_a_wrong_one() {
    local dir=$E2E_WORK/check prompt="< Press [Space] to Start >"
    mkdir -p "$dir"
    echo "1 Enter" >"$dir/keys"
    "$E2E_BUILD/trevlo3-replay" --keys "$dir/keys" --seed 1 --passes 3 --dir "$dir" \
        --png "2:$dir/start.png" >/dev/null 2>&1 || fail "the replay gave no start screen"
    convert "$dir/start.png" +antialias -fill none -stroke '#55FF55' \
        -draw "circle 296,154 296,162" -draw "circle 336,146 336,154" \
        -draw "circle 370,156 370,164" -stroke '#AAAAAA' -draw "line 250,150 250,155" \
        "$dir/covered.ppm"
    convert "$dir/start.png" -fill '#FFFF55' -opaque '#FFFFFF' "$dir/yellow.ppm"
    convert "$dir/start.png" "$dir/start.ppm"
    text_in "$dir/covered.ppm" 10 28 $WHITE "$prompt" 0 && fail "covered cells passed with none allowed"
    text_in "$dir/covered.ppm" 10 28 $WHITE "$prompt" "$COVERED" || fail "tokens over the prompt hid it"
    text_in "$dir/yellow.ppm" 10 28 $WHITE "$prompt" "$COVERED" && fail "a yellow prompt read as white"
    text_in "$dir/start.ppm" 10 28 $WHITE "< Xxxxx [Xxxxx] xx Xxxxx >" "$COVERED" &&
        fail "a prompt of other letters passed"
    text_in "$dir/start.ppm" 10 28 $WHITE "$prompt" || fail "the plain prompt did not read"
}

run_scenario "a look at a killed game fails at once, naming it" a_look_at_a_killed_game_fails_at_once_naming_it
run_scenario "a key for a killed game fails at once" a_key_for_a_killed_game_fails_at_once
run_scenario "the text check reads a prompt under tokens, not a wrong one" the_text_check_reads_a_prompt_under_tokens_but_not_a_wrong_one
e2e_summary
