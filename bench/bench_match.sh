#!/usr/bin/env bash
# Whole splash battles of the release build, for the figures no single benchmark gives.
#   bench_match.sh seeds EXE [N]
#       seeds 1..N (default 100), two processes each: the hashes that differ between the two.
#   bench_match.sh memory EXE [N]
#       N whole battles (default 20) in one process with leave-match between them: the resident
#       memory after the first and after the last, and the growth.
# Run it pinned to one core (taskset -c 0 bench/bench_match.sh ...) on a quiet machine.
set -euo pipefail

usage() {
    echo "usage: bench_match.sh seeds|memory EXE [N]" >&2
    exit 64
}

[[ $# -ge 2 && $# -le 3 ]] || usage
mode="$1" exe="$2" count="${3:-}"
[[ -x "$exe" ]] || { echo "bench_match.sh: not an executable: $exe" >&2; usage; }
if [[ -n "$count" && ! "$count" =~ ^[1-9][0-9]*$ ]]; then
    echo "bench_match.sh: not a positive whole number: $count" >&2
    usage
fi
scripts="$(cd "$(dirname "$0")/../content/scripts" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$scripts"/*.input "$work/"

run() {  # SCRIPT SEED [GAME_SECONDS] (exec: a run in the background is the game's own process)
    exec "$exe" --headless --data-dir "$(mktemp -d -p "$work")" --pref CombatGuideOver=1 --seed "$2" \
        --wall-clock 2026-03-01T10:00:00 --seconds "${3:-600}" --script "$1"
}

case "$mode" in
seeds)
    count="${count:-100}"
    differ=0
    for ((seed = 1; seed <= count; seed++)); do
        a="$( (run "$scripts/splash-battle.script" "$seed") 2>&1 | sed -n 's/.*match result: .*hash \([0-9a-f]\{16\}\).*/\1/p')"
        b="$( (run "$scripts/splash-battle.script" "$seed") 2>&1 | sed -n 's/.*match result: .*hash \([0-9a-f]\{16\}\).*/\1/p')"
        if [[ -z "$a" || "$a" != "$b" ]]; then
            echo "seed $seed: ${a:-none} ${b:-none}"
            differ=$((differ + 1))
        fi
    done
    echo "seeds $count, differing hashes $differ"
    ;;
memory)
    count="${count:-20}"
    script="$work/many.script"
    sed -n '/^start-match/q;p' "$scripts/splash-battle.script" >"$script"
    start="$(grep '^start-match' "$scripts/splash-battle.script")"
    for ((i = 0; i < count; i++)); do
        printf '%s\nwait-match-end 300s\nleave-match\nwait-scene-ready 60s\n' "$start" >>"$script"
    done
    fifo="$work/out"
    mkfifo "$fifo"
    # About 110 s of game time a match with its switches.
    (run "$script" 7 $((count * 150 + 60))) >"$fifo" 2>&1 &
    pid=$!
    n=0 first="" last=""
    # Read at each match's result line, while the process is still in that match.
    while IFS= read -r line; do
        if [[ "$line" == *"match result: "* ]]; then
            n=$((n + 1))
            rss="$(awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status" 2>/dev/null || true)"
            [[ $n -eq 1 ]] && first="$rss"
            last="$rss"
        fi
    done <"$fifo"
    wait "$pid" || { echo "bench_match.sh: the run failed" >&2; exit 1; }
    [[ -n "$first" && -n "$last" ]] || { echo "bench_match.sh: no match ended" >&2; exit 1; }
    echo "matches $n, resident after the first ${first} KiB, after the last ${last} KiB, growth $((last - first)) KiB"
    ;;
*)
    usage
    ;;
esac
