#!/usr/bin/env bash
# The first splash match through the screens (the README's splash-loop command), N runs
# (default 10) of the release build: each run's game time (its last stamped line) over its
# wall time, and the median of those ratios.
#   bench_splash_loop.sh EXE [N]
set -euo pipefail

[[ $# -ge 1 && $# -le 2 ]] || { echo "usage: bench_splash_loop.sh EXE [N]" >&2; exit 64; }
exe="$1" count="${2:-10}"
[[ -x "$exe" ]] || { echo "bench_splash_loop.sh: not an executable: $exe" >&2; exit 64; }
[[ "$count" =~ ^[1-9][0-9]*$ ]] || { echo "bench_splash_loop.sh: not a positive whole number: $count" >&2; exit 64; }
script="$(cd "$(dirname "$0")/../content/scripts" && pwd)/splash-loop.script"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

ratios=()
for ((i = 1; i <= count; i++)); do
    start=$(date +%s.%N)
    out="$("$exe" --headless --data-dir "$(mktemp -d -p "$work")" --seed 11 --language zh_CN \
        --pref CombatGuideOver=1 --pref GuideStart=1 --pref GuideChangeName=1 --script "$script" 2>&1)"
    end=$(date +%s.%N)
    game=$(sed -n 's/^\[ *\([0-9.]*\)\].*/\1/p' <<<"$out" | tail -1)
    [[ -n "$game" ]] || { echo "run $i printed no stamped line" >&2; exit 1; }
    ratio=$(awk -v g="$game" -v s="$start" -v e="$end" 'BEGIN { printf "%.1f", g / (e - s) }')
    echo "run $i: game ${game} s, wall $(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.2f", e - s }') s, ${ratio}x"
    ratios+=("$ratio")
done
median=$(printf '%s\n' "${ratios[@]}" | sort -g | awk '{ a[NR] = $1 } END { print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }')
echo "runs $count, game time over wall time: median ${median}x"
