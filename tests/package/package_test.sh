#!/bin/bash
# The Debian package: what lintian and the desktop's validators say of it, what it
# holds, and the installed game started the way a desktop menu starts it (gio launch
# of its desktop entry, from /, as a player who may not write there, with a fresh
# home) and typed in a terminal in another folder, under Xvfb: one trevlo3.txt for the
# player either way, --here, the installed help, the window's icon and a screenshot.
# Usage: bash tests/package/package_test.sh DEB BUILD_DIR
#   DEB from tools/package.sh; BUILD_DIR a build with the tests (screen_text_check).
# Installing needs root: the package is installed for the test and purged after it.
# Without root, or when trevlo3 is installed already (it is not ours to remove), the
# installed part is skipped and says so.

DEB=$(readlink -f "${1:?usage: bash tests/package/package_test.sh DEB BUILD_DIR}")

# shellcheck source=tests/e2e/lib.sh
. "$(dirname "$0")/../e2e/lib.sh" "${2:?usage: bash tests/package/package_test.sh DEB BUILD_DIR}"

APP_ID=io.github.trevlo3.trevlo3
ICONS=$(cd "$(dirname "$0")/../../dist/icons" && pwd)
DESKTOP_ENTRY=/usr/share/applications/$APP_ID.desktop
WHITE=15
PLAYER=nobody
PLAYER_GROUP=$(id -g "$PLAYER" 2>/dev/null || echo 65534)
VERSION=$(dpkg-deb --field "$DEB" Version)

for tool in lintian desktop-file-validate appstreamcli gio setpriv readelf nm file identify xprop; do
    command -v "$tool" >/dev/null 2>&1 || {
        echo "FAIL: $tool is missing (tools/install-deps.sh test installs it)" >&2
        exit 1
    }
done

# The package's files, unpacked once for the checks that need no installing.
UNPACKED=$E2E_WORK/unpacked
dpkg-deb --extract "$DEB" "$UNPACKED" || exit 1

lintian_reports_nothing() {
    local out
    # lintian warns on stderr when it runs as root; its findings go to stdout.
    out=$(lintian --pedantic --display-experimental "$DEB" 2>"$E2E_WORK/lintian.stderr")
    local status=$?
    [ -z "$out" ] || fail "lintian reports:
$out"
    [ "$status" -eq 0 ] || fail "lintian ended with status $status: $(cat "$E2E_WORK/lintian.stderr")"
    note "lintian --pedantic --display-experimental: nothing"
}

the_desktop_files_validate() {
    desktop-file-validate "$UNPACKED/usr/share/applications/$APP_ID.desktop" ||
        fail "desktop-file-validate rejects the desktop entry"
    appstreamcli validate --no-net "$UNPACKED/usr/share/metainfo/$APP_ID.metainfo.xml" ||
        fail "appstreamcli rejects the metainfo"
    note "desktop entry and metainfo validate"
}

# The metainfo's screenshots are pictures of the game the package installs: each image it
# names is a 640x480 PNG in /usr/share/trevlo3/screenshots.
the_screenshots_are_installed() {
    local metainfo=$UNPACKED/usr/share/metainfo/$APP_ID.metainfo.xml named name count=0
    named=$(grep -o '<image[^>]*>[^<]*</image>' "$metainfo" | sed 's#.*/\([^/<]*\)</image>#\1#')
    [ -n "$named" ] || fail "the metainfo names no screenshot"
    for name in $named; do
        local file=$UNPACKED/usr/share/trevlo3/screenshots/$name
        [ -f "$file" ] || fail "the metainfo's screenshot $name is not installed"
        [ "$(identify -format '%m %wx%h' "$file")" = "PNG 640x480" ] ||
            fail "$name is not a 640x480 PNG: $(identify "$file")"
        count=$((count + 1))
    done
    note "$count screenshots installed: $(echo $named)"
}

the_package_holds_a_debian_game() {
    local path
    for path in usr/games/trevlo3 usr/libexec/trevlo3/trevlo3-launcher \
        usr/share/applications/$APP_ID.desktop usr/share/metainfo/$APP_ID.metainfo.xml \
        usr/share/icons/hicolor/scalable/apps/$APP_ID.svg usr/share/man/man6/trevlo3.6.gz \
        usr/share/doc/trevlo3/copyright usr/share/doc/trevlo3/changelog.Debian.gz; do
        [ -f "$UNPACKED/$path" ] || fail "the package lacks /$path"
    done
    local size
    # Every size of the icon, the game's own PNG (tests/icons_test.cpp checks its pixels).
    local icon
    for size in 16 24 32 48 64 128 256; do
        icon=$UNPACKED/usr/share/icons/hicolor/${size}x$size/apps/$APP_ID.png
        [ -f "$icon" ] || fail "the package lacks the ${size}x$size icon"
        [ "$(identify -format %wx%h "$icon")" = "${size}x$size" ] ||
            fail "the ${size}x$size icon is not $size px square"
        cmp -s "$icon" "$ICONS/trevlo3-$size.png" ||
            fail "the ${size}x$size icon is not dist/icons/trevlo3-$size.png"
    done
    [ "$(basename "$DEB")" = "trevlo3_${VERSION}_amd64.deb" ] || fail "the file is named $(basename "$DEB")"
    case $VERSION in *-1) ;; *) fail "version $VERSION has no Debian revision" ;; esac
    [ "$(dpkg-deb --field "$DEB" Section)" = games ] || fail "section is not games"
    # The newest entries of the changelog and of the metainfo's releases are this one.
    local logged released
    logged=$(zcat "$UNPACKED/usr/share/doc/trevlo3/changelog.Debian.gz" | head -n 1 | sed 's/^trevlo3 (\([^)]*\)).*/\1/')
    [ "$logged" = "$VERSION" ] || fail "changelog.Debian starts with $logged, not $VERSION"
    released=$(grep -o '<release version="[^"]*"' "$UNPACKED/usr/share/metainfo/$APP_ID.metainfo.xml" | head -n 1 | cut -d'"' -f2)
    [ "$released-1" = "$VERSION" ] || fail "the metainfo's newest release is $released, not ${VERSION%-1}"

    # Exactly the libraries the game links, as dpkg-shlibdeps names them.
    local depends
    depends=$(dpkg-deb --field "$DEB" Depends | tr ',' '\n' | sed 's/^ *//; s/ .*//' | sort | tr '\n' ' ')
    [ "$depends" = "libc6 libgcc-s1 libpng16-16 libsdl2-2.0-0 libstdc++6 " ] || fail "depends on: $depends"

    local summary extended
    summary=$(dpkg-deb --field "$DEB" Description | head -n 1)
    extended=$(dpkg-deb --field "$DEB" Description | tail -n +2)
    [ -n "$extended" ] || fail "the description is only its summary"
    if echo "$extended" | tr -s ' \n' ' ' | grep -qiF "$summary"; then
        fail "the description repeats its summary \"$summary\""
    fi

    # Stripped, and built with Debian's hardening: PIE, full RELRO, fortified calls.
    local game=$UNPACKED/usr/games/trevlo3
    file "$game" | grep -q ', stripped' || fail "the game is not stripped: $(file "$game")"
    readelf --dynamic "$game" | grep -q 'FLAGS_1.*NOW.*PIE' || fail "the game is not a PIE bound now"
    readelf --program-headers "$game" | grep -q GNU_RELRO || fail "the game has no RELRO"
    nm --dynamic "$game" | grep -v stack_chk | grep -q '_chk@' || fail "the game calls no fortified functions"
    note "version $VERSION, section games, depends on $depends; stripped and hardened"
}

# --- the installed package ---

INSTALLED_BY_US=""
purge_package() {
    if [ -n "$INSTALLED_BY_US" ]; then
        apt-get purge -y -q -o DPkg::Lock::Timeout=900 trevlo3 >"$E2E_WORK/purge.log" 2>&1 ||
            echo "FAIL: could not purge trevlo3: $(tail -n 5 "$E2E_WORK/purge.log")" >&2
        dpkg-query -W trevlo3 >/dev/null 2>&1 && echo "FAIL: trevlo3 is still installed" >&2
    fi
    e2e_cleanup
}
trap purge_package EXIT

# install_package: installs the .deb; status 1 when it may not (WHY_NOT says why),
# 2 when installing failed.
WHY_NOT=""
install_package() {
    if [ "$(id -u)" -ne 0 ]; then
        WHY_NOT="not root"
        return 1
    fi
    if dpkg-query -W -f='${Status}' trevlo3 2>/dev/null | grep -q "ok installed"; then
        WHY_NOT="trevlo3 is installed on this machine already"
        return 1
    fi
    if ! getent passwd "$PLAYER" >/dev/null; then
        WHY_NOT="there is no user $PLAYER to play as"
        return 1
    fi
    INSTALLED_BY_US=yes
    if ! apt-get install -y -q --no-install-recommends -o DPkg::Lock::Timeout=900 "$DEB" \
        >"$E2E_WORK/install.log" 2>&1; then
        WHY_NOT="apt-get could not install it: $(tail -n 5 "$E2E_WORK/install.log")"
        return 2
    fi
}

# The players' homes sit in the test's folder, which the player may pass through.
chmod 711 "$E2E_WORK"

# new_home: a fresh, empty home folder of the player's own; prints its path.
new_home() {
    local home
    home=$(mktemp -d "$E2E_WORK/home.XXXXXX") || fail "no temporary folder"
    chown "$PLAYER:$PLAYER_GROUP" "$home"
    echo "$home"
}

# as_player HOME [NAME=VALUE...] COMMAND...: COMMAND as the player from /, with only
# the environment a desktop session would give it. It replaces the shell, so run it in
# a subshell: (as_player ...); in the background the game keeps the subshell's PID.
as_player() {
    local home=$1
    shift
    cd / && exec setpriv --reuid="$PLAYER" --regid="$PLAYER_GROUP" --clear-groups \
        env -i HOME="$home" DISPLAY="${DISPLAY:-}" PATH=/usr/bin:/bin "$@"
}

# find_game_window: the game's window by its class, the desktop entry's name however the
# game was started (so docks find the icon). Its process becomes GAME_PID.
find_game_window() {
    local class=$APP_ID
    WINDOW=$(timeout 10 xdotool search --sync --class "^$class\$" 2>/dev/null | head -n 1)
    [ -n "$WINDOW" ] || fail "no window of class $class within 10 s; stderr: $(cat "$RUN_LOG.stderr")"
    [ "$(xdotool getwindowname "$WINDOW")" = "$TITLE" ] || fail "the window is named \"$(xdotool getwindowname "$WINDOW")\""
    GAME_PID=$(xdotool getwindowpid "$WINDOW")
    [ -n "$GAME_PID" ] || fail "the window names no process"
    timeout 5 xdotool windowfocus --sync "$WINDOW" >/dev/null 2>&1 ||
        note "could not confirm the keyboard focus; keys may still arrive"
}

# start_from_menu HOME [NAME=VALUE...]: gio launch of the installed desktop entry,
# as the player, from /. The game's output goes to RUN_LOG.stdout and .stderr.
start_from_menu() {
    RUN_LOG=$(mktemp "$E2E_WORK/run.XXXXXX")
    (as_player "$@" gio launch "$DESKTOP_ENTRY") >"$RUN_LOG.stdout" 2>"$RUN_LOG.stderr" ||
        fail "gio launch failed: $(cat "$RUN_LOG.stderr")"
    find_game_window
}

# start_menu_command HOME [NAME=VALUE...]: the desktop entry's command itself, as
# the player, from /, so that its exit status can be seen (expect_exit).
start_menu_command() {
    local command
    command=$(sed -n 's/^Exec=//p' "$DESKTOP_ENTRY")
    RUN_LOG=$(mktemp "$E2E_WORK/run.XXXXXX")
    (as_player "$@" "$command") >"$RUN_LOG.stdout" 2>"$RUN_LOG.stderr" &
    local child=$!
    find_game_window
    [ "$GAME_PID" = "$child" ] || fail "the window is not of the process started ($GAME_PID, not $child)"
}

# expect_menu_command_exit STATUS SECONDS: expect_exit for start_menu_command, whose
# messages come from RUN_LOG.
expect_menu_command_exit() {
    local folder=$GAME_DIR
    GAME_DIR=$RUN_LOG
    expect_exit "$@"
    GAME_DIR=$folder
}

# expect_gone SECONDS: the game started through gio (not our child) ends in time.
expect_gone() {
    local tenths=0
    while [ "$tenths" -lt $(($1 * 10)) ]; do
        if [ ! -e "/proc/$GAME_PID" ] || grep -q '^[0-9]* ([^)]*) Z' "/proc/$GAME_PID/stat" 2>/dev/null; then
            note "the game ended"
            GAME_PID=""
            return 0
        fi
        sleep 0.1
        tenths=$((tenths + 1))
    done
    fail "expected the game to end within $1 s; it still runs"
}

# The table of defaults saved with the speed set one step slower (SLOW 4000), or two.
settings_file_after_slower() {
    saved_settings_file | sed 's/^0,-1,-1,2000,-1\r$/0,-1,-1,4000,-1\r/'
}
settings_file_after_two_slower() {
    saved_settings_file | sed 's/^0,-1,-1,2000,-1\r$/0,-1,-1,6000,-1\r/'
}

expect_no_stderr() {
    [ ! -s "$RUN_LOG.stderr" ] || fail "the game wrote on stderr: $(cat "$RUN_LOG.stderr")"
}

# The first start from the menu in a fresh home: the file goes to the player's data
# folder; an option changed there reaches the file at F12; the second start reads it.
menu_start_keeps_the_file_in_the_data_folder() {
    start_display 1024x768
    local home
    home=$(new_home)
    start_from_menu "$home"
    GAME_DIR=$home/.local/share/trevlo3
    expect_text 9 29 $WHITE "$TITLE"
    expect_settings_file default_settings_file 257
    [ "$(stat -c %a "$home/.local/share")" = 700 ] ||
        fail "HOME/.local/share was made with mode $(stat -c %a "$home/.local/share"), not 700"
    press Down Down Return
    expect_text 9 29 $WHITE "Trevlo 3: Options"
    expect_text 11 29 $WHITE "Speed: -2000     "
    press Right
    expect_text 11 29 $WHITE "Speed: -4000     "
    press Escape
    expect_text 11 29 $WHITE "-> Options    "
    press F12
    expect_gone 3
    expect_settings_file settings_file_after_slower 369
    expect_no_stderr
    [ "$(ls -A "$GAME_DIR")" = trevlo3.txt ] || fail "the data folder holds: $(ls -A "$GAME_DIR")"

    start_from_menu "$home"
    expect_text 9 29 $WHITE "$TITLE"
    press Down Down Return
    expect_text 11 29 $WHITE "Speed: -4000     "
    press Escape F12
    expect_gone 3
    expect_settings_file settings_file_after_slower 369
    expect_no_stderr
}

# where_the_file_goes SETTING RELATIVE_FOLDER: with XDG_DATA_HOME set so (HOME in the
# value stands for the home; "unset" leaves it out), the file lands in HOME/FOLDER.
where_the_file_goes() {
    start_display 1024x768
    local home setting
    home=$(new_home)
    setting=${1//HOME/$home}
    if [ "$setting" = unset ]; then
        start_from_menu "$home"
    else
        start_from_menu "$home" XDG_DATA_HOME="$setting"
    fi
    GAME_DIR=$home/$2
    expect_text 9 29 $WHITE "$TITLE"
    press F12
    expect_gone 3
    expect_settings_file saved_settings_file 369
    [ "$(find "$home" -name trevlo3.txt | wc -l)" -eq 1 ] || fail "more than one trevlo3.txt: $(find "$home" -name trevlo3.txt)"
}
xdg_unset() { where_the_file_goes unset .local/share/trevlo3; }
xdg_absolute() { where_the_file_goes HOME/games-data games-data/trevlo3; }
xdg_relative() { where_the_file_goes games-data .local/share/trevlo3; }
xdg_empty() { where_the_file_goes "" .local/share/trevlo3; }

# start_in_terminal HOME FOLDER [ARGUMENT...]: the installed game typed in a terminal
# whose current folder is FOLDER, as the player; its window found by its class, the same as
# from the menu.
start_in_terminal() {
    local home=$1 folder=$2
    shift 2
    RUN_LOG=$(mktemp "$E2E_WORK/run.XXXXXX")
    (cd "$folder" && exec setpriv --reuid="$PLAYER" --regid="$PLAYER_GROUP" --clear-groups \
        env -i HOME="$home" DISPLAY="$DISPLAY" PATH=/usr/bin:/bin:/usr/games trevlo3 "$@") \
        >"$RUN_LOG.stdout" 2>"$RUN_LOG.stderr" &
    find_game_window
}

# in_terminal HOME FOLDER ARGUMENT...: the same for an option that prints and ends;
# its output in RUN_LOG.stdout, its status returned.
in_terminal() {
    local home=$1 folder=$2
    shift 2
    RUN_LOG=$(mktemp "$E2E_WORK/run.XXXXXX")
    (cd "$folder" && exec setpriv --reuid="$PLAYER" --regid="$PLAYER_GROUP" --clear-groups \
        env -i HOME="$home" PATH=/usr/bin:/bin:/usr/games trevlo3 "$@") \
        >"$RUN_LOG.stdout" 2>"$RUN_LOG.stderr"
}

# new_player_folder HOME: a folder of the player's own to start a terminal in.
new_player_folder() {
    mkdir "$1/somewhere" && chown "$PLAYER:$PLAYER_GROUP" "$1/somewhere" && echo "$1/somewhere"
}

# One table per player: a speed set in a game started from the menu is seen by the game
# typed in a terminal in another folder, and one set there by the next menu start; the
# terminal's folder is left as it was.
terminal_and_menu_share_the_file() {
    start_display 1024x768
    local home folder
    home=$(new_home)
    folder=$(new_player_folder "$home")
    GAME_DIR=$home/.local/share/trevlo3
    start_from_menu "$home"
    expect_text 9 29 $WHITE "$TITLE"
    press Down Down Return Right Escape
    expect_text 11 29 $WHITE "-> Options    "
    press F12
    expect_gone 3
    expect_settings_file settings_file_after_slower 369

    start_in_terminal "$home" "$folder"
    expect_text 9 29 $WHITE "$TITLE"
    press Down Down Return
    expect_text 11 29 $WHITE "Speed: -4000     "
    press Right
    expect_text 11 29 $WHITE "Speed: -6000     "
    press Escape F12
    expect_menu_command_exit 0 3
    expect_settings_file settings_file_after_two_slower 369
    [ -z "$(ls -A "$folder")" ] || fail "the terminal's folder holds: $(ls -A "$folder")"

    start_from_menu "$home"
    expect_text 9 29 $WHITE "$TITLE"
    press Down Down Return
    expect_text 11 29 $WHITE "Speed: -6000     "
    press Escape F12
    expect_gone 3
    [ "$(find "$home" -name trevlo3.txt | wc -l)" -eq 1 ] || fail "more than one trevlo3.txt: $(find "$home" -name trevlo3.txt)"
    note "menu, terminal and menu again read and wrote $GAME_DIR/trevlo3.txt alone"
}

# --here: the terminal's own folder gets the file; the player's data folder is not made.
here_keeps_the_file_in_the_current_folder() {
    start_display 1024x768
    local home folder
    home=$(new_home)
    folder=$(new_player_folder "$home")
    start_in_terminal "$home" "$folder" --here
    GAME_DIR=$folder
    expect_text 9 29 $WHITE "$TITLE"
    press F12
    expect_menu_command_exit 0 3
    expect_settings_file saved_settings_file 369
    [ ! -e "$home/.local/share/trevlo3" ] || fail "--here made the data folder"
}

# The installed help: -h is --help, it says where the file is and names nothing the package
# does not install; --where prints the path, with --here the current folder's.
the_installed_help_and_where() {
    local home folder
    home=$(new_home)
    folder=$(new_player_folder "$home")
    in_terminal "$home" "$folder" -h || fail "trevlo3 -h ended with status $?: $(cat "$RUN_LOG.stderr")"
    grep -q "^Usage: trevlo3" "$RUN_LOG.stdout" || fail "-h printed: $(cat "$RUN_LOG.stdout")"
    grep -q "~/.local/share/trevlo3/trevlo3.txt" "$RUN_LOG.stdout" || fail "the help does not say where trevlo3.txt is"
    local named
    for named in trevlo3-replay replay tools/ build/; do
        ! grep -qF "$named" "$RUN_LOG.stdout" || fail "the installed help names $named, which the package does not install"
    done
    in_terminal "$home" "$folder" --where || fail "--where ended with status $?"
    [ "$(cat "$RUN_LOG.stdout")" = "$home/.local/share/trevlo3/trevlo3.txt" ] || fail "--where printed: $(cat "$RUN_LOG.stdout")"
    in_terminal "$home" "$folder" --where --here || fail "--where --here ended with status $?"
    [ "$(cat "$RUN_LOG.stdout")" = "$folder/trevlo3.txt" ] || fail "--where --here printed: $(cat "$RUN_LOG.stdout")"
    [ -z "$(ls -A "$home" | grep -v somewhere)" ] && [ -z "$(ls -A "$folder")" ] ||
        fail "printing made files: $(find "$home")"
    note "-h and --where print and end with status 0, making nothing"
}

# The installed window carries the game's icon, and Scroll Lock writes a screenshot into
# the player's pictures folder.
the_window_has_its_icon_and_takes_screenshots() {
    start_display 1024x768
    local home
    home=$(new_home)
    start_from_menu "$home"
    expect_text 9 29 $WHITE "$TITLE"
    local sizes
    sizes=$(xprop -id "$WINDOW" _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)' | tr '\n' ' ')
    [ "$sizes" = "Icon (16 x 16) Icon (24 x 24) Icon (32 x 32) Icon (48 x 48) Icon (64 x 64) Icon (128 x 128) " ] || fail "_NET_WM_ICON holds: $sizes"
    press Scroll_Lock
    wait_for_file "$home/Pictures/trevlo3/trevlo3-0001.png" || fail "no screenshot in ~/Pictures/trevlo3: $(find "$home")"
    press F12
    expect_gone 3
    note "icons: $sizes; screenshot of $(stat -c %s "$home/Pictures/trevlo3/trevlo3-0001.png") bytes"
}

# expect_cannot_save_lines COUNT: the game said COUNT times on stderr that it could not
# save, naming the reason, and nothing else.
expect_cannot_save_lines() {
    local lines
    lines=$(grep -c '^trevlo3: cannot save .*: Permission denied$' "$RUN_LOG.stderr")
    if [ "$lines" -ne "$1" ] || [ "$(wc -l <"$RUN_LOG.stderr")" -ne "$1" ]; then
        fail "expected $1 line(s) \"trevlo3: cannot save FILE: Permission denied\" on stderr, saw: $(cat "$RUN_LOG.stderr")"
    fi
    note "stderr: $(head -n 1 "$RUN_LOG.stderr")"
}

# start_in_unwritable_folder [GENERATOR]: a fresh home whose data folder holds the
# file GENERATOR prints (none without one) and may not be written by the player; the
# menu's command started there, its title seen. FOLDER is that folder.
start_in_unwritable_folder() {
    start_display 1024x768
    local home
    home=$(new_home)
    FOLDER=$home/.local/share/trevlo3
    mkdir -p "$FOLDER"
    [ -z "${1:-}" ] || "$1" >"$FOLDER/trevlo3.txt"
    chown -R "$PLAYER:$PLAYER_GROUP" "$home/.local"
    chmod 555 "$FOLDER"
    start_menu_command "$home"
    expect_text 9 29 $WHITE "$TITLE"
}

# The data folder holds last time's file but may no longer be written: the game
# plays, ends quietly at F12 with status 0, says on stderr that it could not save,
# and the old file is untouched.
a_save_that_cannot_happen_says_so() {
    start_in_unwritable_folder settings_file_after_slower
    cp -p "$FOLDER/trevlo3.txt" "$E2E_WORK/before.txt"
    press F12
    expect_menu_command_exit 0 3
    expect_cannot_save_lines 1
    cmp -s "$E2E_WORK/before.txt" "$FOLDER/trevlo3.txt" || fail "the old file changed"
    [ "$(stat -c %Y "$FOLDER/trevlo3.txt")" = "$(stat -c %Y "$E2E_WORK/before.txt")" ] || fail "the old file was touched"
    [ "$(ls -A "$FOLDER")" = trevlo3.txt ] || fail "the folder holds: $(ls -A "$FOLDER")"
}

# An empty data folder that may not be written: the defaults cannot be written at
# start-up and the save cannot happen at F12; each says so once.
defaults_that_cannot_be_written_say_so() {
    start_in_unwritable_folder
    expect_cannot_save_lines 1
    press F12
    expect_menu_command_exit 0 3
    expect_cannot_save_lines 2
    [ -z "$(ls -A "$FOLDER")" ] || fail "the folder holds: $(ls -A "$FOLDER")"
}

# A home where the data folder cannot be made: the game says so and ends with status 1
# rather than run a game that cannot keep its scores.
the_game_refuses_a_folder_it_cannot_make() {
    local home command status
    home=$(new_home)
    chmod 555 "$home"
    command=$(sed -n 's/^Exec=//p' "$DESKTOP_ENTRY")
    RUN_LOG=$(mktemp "$E2E_WORK/run.XXXXXX")
    (as_player "$home" "$command") >"$RUN_LOG.stdout" 2>"$RUN_LOG.stderr"
    status=$?
    [ "$status" -eq 1 ] || fail "the launcher ended with status $status"
    [ "$(cat "$RUN_LOG.stderr")" = "trevlo3: no folder for trevlo3.txt: cannot make the folder $home/.local: Permission denied" ] ||
        fail "stderr: $(cat "$RUN_LOG.stderr")"
    note "stderr: $(cat "$RUN_LOG.stderr")"
}

run_scenario "lintian reports nothing" lintian_reports_nothing
run_scenario "the desktop entry and metainfo validate" the_desktop_files_validate
run_scenario "the metainfo's screenshots are installed" the_screenshots_are_installed
run_scenario "the package holds a Debian game" the_package_holds_a_debian_game

install_package
installed=$?
if [ "$installed" -eq 0 ]; then
    note "installed $(basename "$DEB")"
    run_scenario "menu start keeps the file in the data folder; the second start reads it" \
        menu_start_keeps_the_file_in_the_data_folder
    run_scenario "XDG_DATA_HOME unset: ~/.local/share/trevlo3" xdg_unset
    run_scenario "XDG_DATA_HOME absolute: its trevlo3 folder" xdg_absolute
    run_scenario "XDG_DATA_HOME relative: ignored" xdg_relative
    run_scenario "XDG_DATA_HOME empty: ignored" xdg_empty
    run_scenario "a terminal start in another folder shares the menu's file" terminal_and_menu_share_the_file
    run_scenario "--here keeps the file in the current folder" here_keeps_the_file_in_the_current_folder
    run_scenario "the installed help and --where" the_installed_help_and_where
    run_scenario "the window has its icon and takes screenshots" the_window_has_its_icon_and_takes_screenshots
    run_scenario "a save that cannot happen says so" a_save_that_cannot_happen_says_so
    run_scenario "defaults that cannot be written say so" defaults_that_cannot_be_written_say_so
    run_scenario "the game refuses a folder it cannot make" the_game_refuses_a_folder_it_cannot_make
elif [ "$installed" -eq 2 ]; then
    echo "FAIL: $WHY_NOT" >&2
    E2E_FAILED=$((E2E_FAILED + 1))
else
    echo "SKIP [the installed package]: $WHY_NOT"
    E2E_SKIPPED=$((E2E_SKIPPED + 1))
fi
e2e_summary
