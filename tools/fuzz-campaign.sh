#!/bin/sh
# A fuzzing campaign: every fuzz target (or the NAMEs given) in turn for MINUTES each, with
# JOBS processes side by side (default 6), under AddressSanitizer and UndefinedBehaviorSanitizer
# as fuzz/ builds them. Then one line per target: executions, libFuzzer's coverage (cov: the
# edges, ft: the features) and its findings. Logs and findings go to build-fuzz/campaign/.
# Usage: tools/fuzz-campaign.sh MINUTES [JOBS] [NAME...]   (status 1 when a target found a fault)
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -lt 1 ]; then
    echo "usage: $0 MINUTES [JOBS] [NAME...]" >&2
    exit 2
fi
minutes=$1
shift
jobs=6
if [ $# -gt 0 ]; then
    jobs=$1
    shift
fi
build="$here/build-fuzz"
cmake -S "$here/fuzz" -B "$build" -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j"$jobs" >/dev/null
names="$*"
if [ -z "$names" ]; then
    names=$(cd "$here/fuzz/corpus" && ls)
fi

# One target: JOBS processes sharing one corpus, each for the whole time and each with its
# own log, ending with libFuzzer's final statistics. (libFuzzer's own -jobs writes the logs
# into the current folder, which a target may leave for one of its own.)
campaign() {
    out="$build/campaign/$1"
    rm -rf "$out"
    mkdir -p "$out/corpus" "$out/findings"
    job=0
    while [ "$job" -lt "$jobs" ]; do
        "$build/$1_fuzz" -max_total_time=$((minutes * 60)) -print_final_stats=1 \
            -rss_limit_mb=2048 -timeout=10 -artifact_prefix="$out/findings/" \
            "$out/corpus" "$here/fuzz/corpus/$1" >"$out/fuzz-$job.log" 2>&1 &
        job=$((job + 1))
    done
    wait || true
}

# executions (the sum over the processes), cov and ft (the best process's last report), findings.
report() {
    out="$build/campaign/$1"
    runs=$(cat "$out"/fuzz-*.log | sed -n 's/^stat::number_of_executed_units: *//p' |
        awk '{ s += $1 } END { print s + 0 }')
    cov=$(cat "$out"/fuzz-*.log | sed -n 's/.* cov: \([0-9]*\) ft: \([0-9]*\).*/\1 \2/p' |
        sort -n -k2 | tail -n 1)
    findings=$(ls "$out/findings" | wc -l)
    printf '%-16s %14s executions  cov %-6s ft %-6s  %s findings\n' "$1" "$runs" \
        "${cov% *}" "${cov#* }" "$findings"
    [ "$findings" -eq 0 ]
}

for name in $names; do
    echo "== $name: $minutes min on $jobs processes ($(date -u +%H:%M:%S) UTC)"
    campaign "$name"
done
status=0
for name in $names; do
    report "$name" || status=1
done
exit $status
