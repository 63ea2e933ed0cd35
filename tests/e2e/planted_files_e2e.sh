# Nothing planted among the player's files can turn the game's writes or reads on anything
# else. A window.conf.new or window.conf that is a link to the table, a link to another file
# of the player, a pipe, a folder or a device: the table and the other file keep every byte,
# F12 and SIGTERM end the game within a second. A user-dirs.dirs that is a pipe, a device or
# a huge file: the screenshot key and F12 answer within a second and memory stays small.
# Usage: bash tests/e2e/planted_files_e2e.sh BUILD_DIR

# shellcheck source=tests/e2e/lib.sh
. "$(dirname "$0")/lib.sh" "$1"

WHITE=15
NOTES="my own notes, not the game's"

# plant KIND PATH: something other than a file of ours under that name.
plant() {
    case $1 in
    table-link) ln -s "$GAME_DIR/trevlo3.txt" "$2" ;;
    other-link) ln -s "$GAME_HOME/notes.txt" "$2" ;;
    pipe) mkfifo "$2" ;;
    folder) mkdir "$2" ;;
    device) ln -s /dev/zero "$2" ;;
    esac
}

# planted_window_conf NAME KIND HOW: NAME (window.conf or window.conf.new) planted as KIND,
# the game ended with HOW (F12 or SIGTERM).
planted_window_conf() {
    local name=$1 kind=$2 how=$3
    start_display 1024x768
    GAME_DIR=$(mktemp -d "$E2E_WORK/game.XXXXXX")
    GAME_HOME=$GAME_DIR.home
    GAME_CONFIG=$GAME_DIR.config
    mkdir -p "$GAME_HOME" "$GAME_CONFIG/trevlo3"
    # Already in its saved form: a save gives the same bytes.
    saved_settings_file >"$GAME_DIR/trevlo3.txt"
    echo "$NOTES" >"$GAME_HOME/notes.txt"
    local planted=$GAME_CONFIG/trevlo3/$name
    plant "$kind" "$planted"
    start_game_in "$GAME_DIR"
    expect_text 11 29 $WHITE "-> Play Game  "
    case $how in
    F12) press F12 ;;
    SIGTERM) kill -TERM "$GAME_PID" ;;
    esac
    expect_exit 0 1
    expect_settings_file saved_settings_file 369
    [ "$(cat "$GAME_HOME/notes.txt")" = "$NOTES" ] || fail "notes.txt now holds: $(head -c 200 "$GAME_HOME/notes.txt")"
    case $kind in
    table-link | other-link | device) [ -L "$planted" ] || fail "the link $name was replaced" ;;
    pipe) [ -p "$planted" ] || [ "$name" = window.conf.new ] || fail "the pipe $name was replaced" ;;
    folder) [ -d "$planted" ] || fail "the folder $name was replaced" ;;
    esac
    local said
    said=$(cat "$GAME_DIR.stderr")
    if [ "$name" = window.conf ]; then
        [ "$said" = "trevlo3: cannot save $planted: it is not a regular file" ] || fail "stderr: $said"
    else
        # Never used: the window goes to a fresh name, then to window.conf.
        [ -z "$said" ] || fail "stderr: $said"
        [ -f "$GAME_CONFIG/trevlo3/window.conf" ] && [ ! -L "$GAME_CONFIG/trevlo3/window.conf" ] ||
            fail "no window.conf was written"
        grep -q "^# The window of Trevlo 3" "$GAME_CONFIG/trevlo3/window.conf" || fail "window.conf: $(cat "$GAME_CONFIG/trevlo3/window.conf")"
    fi
    [ -z "$(find "$GAME_CONFIG/trevlo3" -name 'window.conf.tmp-*')" ] || fail "a temporary stayed: $(ls -A "$GAME_CONFIG/trevlo3")"
    note "kept; said: ${said:-nothing}"
}

# rss_kb PID: the process's resident memory, in KB.
rss_kb() {
    awk '/^VmRSS:/ {print $2}' "/proc/$1/status"
}

# odd_user_dirs KIND: user-dirs.dirs as a pipe, a link to /dev/zero or a sparse file of 4 GB;
# Scroll Lock writes the screenshot into ~/Pictures/trevlo3 within a second, F12 ends the game
# within a second after it, and the game's memory stays under 100 MB.
odd_user_dirs() {
    start_display 1024x768
    GAME_DIR=$(mktemp -d "$E2E_WORK/game.XXXXXX")
    GAME_HOME=$GAME_DIR.home
    GAME_CONFIG=$GAME_DIR.config
    mkdir -p "$GAME_HOME" "$GAME_CONFIG"
    case $1 in
    pipe) mkfifo "$GAME_CONFIG/user-dirs.dirs" ;;
    device) ln -s /dev/zero "$GAME_CONFIG/user-dirs.dirs" ;;
    huge) truncate -s 4G "$GAME_CONFIG/user-dirs.dirs" ;;
    esac
    start_game_in "$GAME_DIR"
    expect_text 11 29 $WHITE "-> Play Game  "
    press Scroll_Lock
    local shot=$GAME_HOME/Pictures/trevlo3/trevlo3-0001.png i
    for i in $(seq 10); do
        [ -s "$shot" ] && break
        sleep 0.1
    done
    [ -s "$shot" ] || fail "no screenshot within a second: $(find "$GAME_HOME") $(cat "$GAME_DIR.stderr")"
    local rss
    rss=$(rss_kb "$GAME_PID")
    [ "$rss" -lt 100000 ] || fail "the game holds $rss KB"
    press F12
    expect_exit 0 1
    note "the screenshot came within a second; the game held $rss KB"
}

for name in window.conf.new window.conf; do
    for kind in table-link other-link pipe folder device; do
        for how in F12 SIGTERM; do
            eval "case_${name//./_}_${kind//-/_}_$how() { planted_window_conf $name $kind $how; }"
            run_scenario "$name as a $kind, then $how" "case_${name//./_}_${kind//-/_}_$how"
        done
    done
done
user_dirs_pipe() { odd_user_dirs pipe; }
user_dirs_device() { odd_user_dirs device; }
user_dirs_huge() { odd_user_dirs huge; }
run_scenario "user-dirs.dirs as a pipe" user_dirs_pipe
run_scenario "user-dirs.dirs as /dev/zero" user_dirs_device
run_scenario "user-dirs.dirs of 4 GB" user_dirs_huge
e2e_summary
