#!/bin/bash
# The Windows replay in 64-bit wine against the native replay: the same key scripts (the
# example and the two random ones of tests/web/exactness.mjs, made by the same generator)
# must give byte-identical state traces and settings files.
# Usage: bash tests/windows/exactness.sh WINDOWS_REPLAY.exe NATIVE_BUILD_DIR
set -u
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
windows_replay=$(realpath "${1:?usage: exactness.sh trevlo3-replay.exe NATIVE_BUILD_DIR}")
native_replay=$(realpath "${2:?usage: exactness.sh trevlo3-replay.exe NATIVE_BUILD_DIR}")/trevlo3-replay
[ -x "$native_replay" ] || { echo "FAIL: no $native_replay" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/trevlo3-exactness.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Every key a script may name, the keys that move through the game more often.
KEYS=(Up Down Left Right Enter Esc Space Backspace Tab Home End PgUp PgDn Ins Del F1 F5 F11
    Ctrl+A Ctrl+Z a Z 7 '!' '~')
OFTEN=(Enter Enter Space Space Space Esc Left Right Up Down)

# xorshift32, as the web test's: x / 2^32 is its number in [0, 1).
x=1
next() {
    x=$(((x ^ (x << 13)) & 0xFFFFFFFF))
    x=$((x ^ (x >> 17)))
    x=$(((x ^ (x << 5)) & 0xFFFFFFFF))
}

# random_script SEED KEYS: the web test's script for that seed, byte for byte.
random_script() {
    x=$(($1 & 0xFFFFFFFF))
    [ "$x" -eq 0 ] && x=1
    echo "# random keys, seed $1"
    local poll=1 i key
    for ((i = 0; i < $2; ++i)); do
        next
        poll=$((poll + 1 + ((x * 12) >> 32)))
        next
        local often=$((x <= 3006477107)) # x / 2^32 < 0.7
        next
        if [ "$often" -eq 1 ]; then
            key=${OFTEN[$(((x * ${#OFTEN[@]}) >> 32))]}
        else
            key=${KEYS[$(((x * ${#KEYS[@]}) >> 32))]}
        fi
        echo "$poll $key"
    done
    echo "$((poll + 20)) F12" # the quick exit saves the file
}

# replay WHICH SCRIPT SEED PASSES: one run in a folder of its own, WHICH being native or
# windows; the trace and the file are left in $work/WHICH.
replay() {
    local dir=$work/$1
    rm -rf "$dir"
    mkdir -p "$dir"
    if [ "$1" = native ]; then
        "$native_replay" --keys "$2" --seed "$3" --passes "$4" --dir "$dir" --state "$dir/state.jsonl"
    else
        # wine's Z: drive is the Unix root.
        "$here/wine_run.sh" "$windows_replay" --keys "Z:$2" --seed "$3" --passes "$4" \
            --dir "Z:$dir" --state "Z:$dir/state.jsonl"
    fi
}

passed=0
failed=0
check_case() {
    local name=$1 script=$2 seed=$3 passes=$4 native_status windows_status
    replay native "$script" "$seed" "$passes"
    native_status=$?
    replay windows "$script" "$seed" "$passes"
    windows_status=$?
    local a=$work/native b=$work/windows
    if [ "$native_status" -eq 0 ] && [ "$windows_status" -eq 0 ] && [ -s "$a/state.jsonl" ] &&
        cmp -s "$a/state.jsonl" "$b/state.jsonl" &&
        { [ ! -e "$a/trevlo3.txt" ] && [ ! -e "$b/trevlo3.txt" ] ||
            cmp -s "$a/trevlo3.txt" "$b/trevlo3.txt"; }; then
        local file="none written"
        [ -e "$a/trevlo3.txt" ] && file="$(stat -c %s "$a/trevlo3.txt") bytes"
        echo "PASS [$name]: state traces identical ($(stat -c %s "$a/state.jsonl") bytes)," \
            "settings files identical ($file)"
        passed=$((passed + 1))
        return
    fi
    failed=$((failed + 1))
    echo "FAIL [$name]: exit $native_status / $windows_status," \
        "trace $(stat -c %s "$a/state.jsonl" 2>/dev/null) / $(stat -c %s "$b/state.jsonl" 2>/dev/null) bytes," \
        "file $(cmp -s "$a/trevlo3.txt" "$b/trevlo3.txt" && echo same || echo differs)"
    cmp "$a/state.jsonl" "$b/state.jsonl" 2>&1 | head -n 1 | sed 's/^/  first difference: /'
}

check_case tools/replay/example.keys "$root/tools/replay/example.keys" 1 2000
for seed in 13 2026; do
    random_script "$seed" 400 >"$work/random-$seed.keys"
    check_case "random keys, seed $seed" "$work/random-$seed.keys" "$seed" 3000
done

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
