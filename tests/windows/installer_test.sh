#!/bin/bash
# Checks the Windows installer in 64-bit wine as a player would meet it: a silent
# install puts the game, the uninstaller, the Start-menu shortcut (starting the game
# in %APPDATA%\trevlo3) and the entry in the list of installed programs in place; the
# game started through the shortcut saves its trevlo3.txt there; the silent uninstall
# takes the rest away again and keeps that file byte for byte. A save that cannot be made
# (a read-only trevlo3.txt) is said in a message box once the game's window has closed,
# when the game was started from the shortcut; from a console it is the printed line alone.
# Usage: bash tests/windows/installer_test.sh trevlo3-VERSION-setup.exe
here=$(cd "$(dirname "$0")" && pwd)
installer=$(realpath "${1:?usage: installer_test.sh trevlo3-VERSION-setup.exe}")
# Its own prefix: what the game's tests leave in theirs never reaches this one.
WINEPREFIX=${WINEPREFIX:-$(dirname "$here")/../build-windows/wine-installer}
# shellcheck source=tests/windows/lib.sh
source "$here/lib.sh"
WINEPREFIX=$(realpath -m "$WINEPREFIX")

version=$(basename "$installer" | sed -n 's/^trevlo3-\(.*\)-setup\.exe$/\1/p')
[ -n "$version" ] || win_fail "$installer is not named trevlo3-VERSION-setup.exe"
# A 32-bit installer under 64-bit wine alone reports success and installs nothing.
x86_64-w64-mingw32-objdump -f "$installer" | grep -q 'file format pei-x86-64' ||
    win_fail "$installer is not a 64-bit Windows program"

key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\trevlo3'
passed=0
failed=0
pass() {
    echo "PASS: $1"
    passed=$((passed + 1))
}
flunk() {
    echo "FAIL: $1"
    failed=$((failed + 1))
}
# check WHAT COMMAND...: passes when COMMAND succeeds.
check() {
    local what=$1
    shift
    if "$@"; then pass "$what"; else flunk "$what"; fi
}
absent() { [ ! -e "$1" ]; }
no_uninstall_entry() { ! "$WINE" reg query "$key" >/dev/null 2>&1; }
check_equal() { if [ "$2" = "$3" ]; then pass "$1"; else flunk "$1: expected \"$2\", saw \"$3\""; fi; }

# reg_value NAME: one value of the uninstall entry, as reg query prints it.
reg_value() {
    "$WINE" reg query "$key" /v "$1" 2>/dev/null | tr -d '\r' |
        sed -n "s/^ *$1 *REG_[A-Z_]* *//p"
}

# shortcut_names PATH: the shortcut holds PATH as one of its strings (the .lnk file
# keeps them in UTF-16, each after its length, which strings may show as a character).
shortcut_names() {
    local line
    while IFS= read -r line; do
        [[ ${line,,} == ?"${1,,}" || ${line,,} == "${1,,}" ]] && return 0
    done < <(strings -el "$shortcut")
    return 1
}

win_start_display 1024x768
win_prefix_ready
settings_dir="$(win_folder AppData)/trevlo3"
install_dir="$(win_folder 'Local AppData')/Programs/Trevlo 3"
shortcut="$(win_folder Programs)/Trevlo 3.lnk"
win_settings_dir="$(win_folder_windows AppData)\trevlo3"
win_install_dir="$(win_folder_windows 'Local AppData')\Programs\Trevlo 3"
# What an earlier run that failed half way left.
rm -rf "$settings_dir" "$install_dir" "$shortcut"
"$WINE" reg delete "$key" /f >/dev/null 2>&1

"$WINE" "$installer" /S
status=$?
wineserver -w
check_equal "the silent install succeeds" 0 "$status"
check "trevlo3.exe is in the install folder" test -s "$install_dir/trevlo3.exe"
check "uninstall.exe is in the install folder" test -s "$install_dir/uninstall.exe"
check "the settings folder is made" test -d "$settings_dir"
check "the Start menu has the shortcut \"Trevlo 3\"" test -s "$shortcut"
if [ -s "$shortcut" ]; then
    check "the shortcut starts the installed game" \
        shortcut_names "$win_install_dir\\trevlo3.exe"
    check "the shortcut starts it in %APPDATA%\\trevlo3" \
        shortcut_names "$win_settings_dir"
fi

check_equal "DisplayName" "Trevlo 3: Vembrolaxis" "$(reg_value DisplayName)"
check_equal "DisplayVersion" "$version" "$(reg_value DisplayVersion)"
check_equal "DisplayIcon" "$win_install_dir\\trevlo3.exe,0" "$(reg_value DisplayIcon)"
check_equal "Publisher" "Trevlo 3 developers" "$(reg_value Publisher)"
check_equal "UninstallString" "\"$win_install_dir\\uninstall.exe\"" "$(reg_value UninstallString)"
check_equal "QuietUninstallString" "\"$win_install_dir\\uninstall.exe\" /S" \
    "$(reg_value QuietUninstallString)"
check_equal "NoModify" 0x1 "$(reg_value NoModify)"
check_equal "NoRepair" 0x1 "$(reg_value NoRepair)"
# In KiB: at least what trevlo3.exe takes.
size_kib=$(($(reg_value EstimatedSize)))
exe_kib=$(($(stat -c %s "$install_dir/trevlo3.exe" 2>/dev/null || echo 0) / 1024))
check "EstimatedSize ($size_kib KiB) holds trevlo3.exe ($exe_kib KiB)" \
    test "$exe_kib" -gt 0 -a "$size_kib" -ge "$exe_kib"

# The game started as the Start menu starts it (the shortcut itself, through the shell):
# in %APPDATA%\trevlo3, where F12 leaves the player's file.
"$WINE" start "$(win_folder_windows Programs)\Trevlo 3.lnk" >"$WIN_WORK/start.out" 2>&1
if win_game_saves_and_ends "$settings_dir"; then
    pass "the shortcut starts the game"
else
    flunk "the shortcut starts the game: no window within 30 s ($(tr -d '\r' <"$WIN_WORK/start.out"))"
fi
check_equal "the game saved trevlo3.txt in %APPDATA%\\trevlo3" 369 \
    "$(stat -c %s "$settings_dir/trevlo3.txt" 2>/dev/null)"
cp "$settings_dir/trevlo3.txt" "$WIN_WORK/saved.txt" 2>/dev/null

read_box=$(dirname "$installer")/game/read_box.exe
[ -x "$read_box" ] || win_fail "$read_box is not built (sh tools/build-windows.sh)"
game_window_shown() { [ -n "$(xdotool search --onlyvisible --name '^Trevlo 3: Vembrolaxis$' 2>/dev/null)" ]; }
# window_shows_a_picture WINDOW: anything but black in it. The window opens before the
# table is read; its first picture, the menu's first pass, comes after.
window_shows_a_picture() {
    local X Y WIDTH HEIGHT
    read -r X Y WIDTH HEIGHT <<<"$(win_window_geometry "$1")"
    win_shot "$WIN_WORK/shown.png"
    [ "$(convert "$WIN_WORK/shown.png" -crop "${WIDTH}x${HEIGHT}+$X+$Y" -format '%[fx:maxima]' info:)" != 0 ]
}
# end_with_f12: the game's window, once it shows the menu, ended with F12; false when none
# came. An F12 while the table is still being read ends the game without a save, and so
# without the line or the box these tests look for.
end_with_f12() {
    local window
    window=$(win_wait_window '^Trevlo 3: Vembrolaxis$' 30)
    [ -n "$window" ] || return 1
    for _ in $(seq 100); do
        window_shows_a_picture "$window" && break
        sleep 0.1
    done
    xdotool windowfocus --sync "$window" 2>/dev/null
    xdotool key F12 2>/dev/null
}
# wine_done_within SECONDS: the prefix's programs have all ended (a message box left
# open would hold the game).
wine_done_within() { timeout "$1" wineserver -w; }

# Read-only (wine takes the lost write permission for the read-only attribute): the
# save at F12 cannot be made. Started from the shortcut the game has no console: a
# message box says so once its window is gone, and the file stays as it was.
chmod a-w "$settings_dir/trevlo3.txt"
"$WINE" start "$(win_folder_windows Programs)\Trevlo 3.lnk" >"$WIN_WORK/start.out" 2>&1
if end_with_f12; then
    box=$(win_wait_window '^Trevlo 3$' 15)
    check "a message box \"Trevlo 3\" says the save failed" test -n "$box"
    if [ -n "$box" ]; then
        if game_window_shown; then flunk "the game's window is gone when the box shows"; else
            pass "the game's window is gone when the box shows"; fi
        "$WINE" "$read_box" >"$WIN_WORK/box.out" 2>&1
        box_text=$(tr -d '\r' <"$WIN_WORK/box.out")
        echo "  $box_text" | head -n 3
        check "the box names trevlo3.txt" \
            grep -qF "cannot save $win_settings_dir\trevlo3.txt" <<<"$box_text"
        check "the box shows after the game's window is gone" grep -q "game window: gone" <<<"$box_text"
    fi
    check "the game ends once the box is answered" wine_done_within 20
else
    flunk "the shortcut starts the game with a read-only trevlo3.txt"
fi
check "a read-only trevlo3.txt stays as it was" cmp -s "$WIN_WORK/saved.txt" "$settings_dir/trevlo3.txt"

# From a console (here: its streams are this script's) the line is printed, and no box waits.
(cd "$settings_dir" && exec "$WINE" "$install_dir/trevlo3.exe") >"$WIN_WORK/console.out" \
    2>"$WIN_WORK/console.err" &
console_game=$!
if end_with_f12; then
    check "from a console the game ends with no box" wine_done_within 15
    check "from a console the line is printed" grep -q "cannot save .*trevlo3\.txt" "$WIN_WORK/console.err"
else
    flunk "the game starts from a console with a read-only trevlo3.txt"
fi
if [ -n "$(xdotool search --name '^Trevlo 3$' 2>/dev/null)" ]; then
    flunk "a box is left open"
    wineserver -k
fi
wait "$console_game"
chmod u+w "$settings_dir/trevlo3.txt"
# The uninstaller copies itself to the temp folder, starts the copy and ends at once;
# wineserver -w waits for the copy too.
"$WINE" "$install_dir/uninstall.exe" /S
status=$?
wineserver -w
check_equal "the silent uninstall succeeds" 0 "$status"
check "the install folder is gone" absent "$install_dir"
check "the shortcut is gone" absent "$shortcut"
check "the uninstall entry is gone" no_uninstall_entry
check "trevlo3.txt is kept byte for byte" cmp -s "$WIN_WORK/saved.txt" "$settings_dir/trevlo3.txt"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
