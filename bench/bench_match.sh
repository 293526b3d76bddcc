#!/usr/bin/env bash
# Whole splash battles of the release build, for the figures no single benchmark gives.
#   bench_match.sh seeds EXE [N]
#       seeds 1..N (default 100), two processes each: the hashes that differ between the two.
#   bench_match.sh memory EXE [N]
#       N whole battles (default 20) in one process with leave-match between them: the resident
#       memory after the first and after the last, and the growth.
#   bench_match.sh bots EXE [SEED]
#       one 100-s splash match (seed SEED, default 11) played twice in one process, first by
#       the five real bots and then by the harness bot in their seats: each one's mean and p99
#       frame time, their ratio and the bots' cost per frame.
#   bench_match.sh screens EXE [SEED]
#       the splash battle (seed SEED, default 7) played seven times in one process: a warm-up,
#       then three with the in-match screen open and fed by the match's messages alternating
#       with three where it is closed right after it opened: fight time / wall time of each kind
#       and the ratio of their wall times per fight second (the screen's cost).
# Run it pinned to one core (taskset -c 0 bench/bench_match.sh ...) on a quiet machine.
set -euo pipefail

usage() {
    echo "usage: bench_match.sh seeds|memory|bots|screens EXE [N]" >&2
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
bots)
    seed="${count:-11}"
    script="$work/bots.script"
    roles="roles=1001,1002,1005,1001,1002,1005"
    printf '0 %s bot\n' 2 3 4 5 6 >"$work/harness-bots.input"
    sed -n '/^start-match/q;p' "$scripts/bots-splash.script" >"$script"
    printf 'start-match splash %s\nwait-match-end 300s\nleave-match\nwait-scene-ready 60s\n' \
        "$roles" >>"$script"
    printf 'start-match splash %s input=harness-bots.input\nwait-match-end 300s\nquit\n' \
        "$roles" >>"$script"
    out="$( (exec "$exe" --headless --data-dir "$(mktemp -d -p "$work")" --pref CombatGuideOver=1 \
        --seed "$seed" --match-timing --seconds 900 --script "$script") 2>&1)" ||
        { echo "$out" | tail -5 >&2; echo "bench_match.sh: the run failed" >&2; exit 1; }
    results="$(echo "$out" | grep 'match result: ')"
    [[ "$(echo "$results" | wc -l)" -eq 2 ]] || { echo "bench_match.sh: two matches expected" >&2; exit 1; }
    echo "$results" | sed 's/.*match result: //'
    echo "$results" | sed -n 's/.*frames \([0-9]*\),.*p99 \([0-9.]*\) ms.*mean \([0-9.]*\) ms.*/\1 \2 \3/p' |
        awk 'NR == 1 { f1 = $1; p1 = $2; m1 = $3 } NR == 2 { f2 = $1; p2 = $2; m2 = $3 }
             END { printf "bots: mean %.4f ms, p99 %.3f ms (%d frames); harness bot: mean %.4f ms, p99 %.3f ms (%d frames); ratio %.3f, bots cost %.1f us a frame\n",
                   m1, p1, f1, m2, p2, f2, m1 / m2, (m1 - m2) * 1000 }'
    ;;
screens)
    seed="${count:-7}"
    script="$work/screens.script"
    start="$(grep '^start-match' "$scripts/splash-battle.script")"
    open="$(printf '%s\nwait-match-end 300s\nleave-match\nwait-scene-ready 60s' "$start")"
    closed="$(printf '%s\nwait-shown UIMainCanvas/UICombatMain 30s\nclose-screen UICombatMain\nwait-match-end 300s\nleave-match\nwait-scene-ready 60s' "$start")"
    sed -n '/^start-match/q;p' "$scripts/splash-battle.script" >"$script"
    # A first match warms the process up; then the two kinds alternate, three of each.
    printf '%s\n' "$open" "$open" "$closed" "$open" "$closed" "$open" "$closed" >>"$script"
    out="$( (exec "$exe" --headless --dev --data-dir "$(mktemp -d -p "$work")" --pref CombatGuideOver=1 \
        --seed "$seed" --match-timing --seconds 3000 --script "$script") 2>&1)" ||
        { echo "$out" | tail -5 >&2; echo "bench_match.sh: the run failed" >&2; exit 1; }
    results="$(echo "$out" | grep 'match result: ')"
    [[ "$(echo "$results" | wc -l)" -eq 7 ]] || { echo "bench_match.sh: seven matches expected" >&2; exit 1; }
    echo "$results" | sed 's/.*match result: //'
    echo "$results" | sed -n 's/.*fight \([0-9.]*\) s,.*wall \([0-9.]*\) s.*/\1 \2/p' |
        awk 'NR > 1 && NR % 2 == 0 { fo += $1; wo += $2 } NR > 1 && NR % 2 == 1 { fc += $1; wc += $2 }
             END { printf "with the screen: %.1f x real time (%.2f s in %.3f s); closed: %.1f x (%.2f s in %.3f s); wall ratio %.3f\n",
                   fo / wo, fo, wo, fc / wc, fc, wc, (wo / fo) / (wc / fc) }'
    ;;
*)
    usage
    ;;
esac
