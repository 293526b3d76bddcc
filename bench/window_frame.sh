#!/usr/bin/env bash
# Frame times of the windowed game: the splash match played to its end at 1280x720 on a private
# X server with Mesa's software OpenGL, the frame figures of --frame-stats summed up: p50, p95,
# p99 and maximum of the whole frame and of its simulation, present and swap parts, with the
# bytes uploaded and draw calls per frame; once with llvmpipe's default threads and once with
# LP_NUM_THREADS=8. Beside them, the same match headless: its wall time against the windowed
# run's simulation share.
#   window_frame.sh EXE
# The budget is 70 frames a second, 14.29 ms a frame. A display that does not start or a
# driver below OpenGL 3.3 fails the run with the reason.
set -euo pipefail
exe="${1:?usage: window_frame.sh EXE}"
[[ -x "$exe" ]] || { echo "window_frame.sh: not an executable: $exe" >&2; exit 64; }
command -v xvfb-run >/dev/null || { echo "window_frame.sh: xvfb-run is missing" >&2; exit 1; }
scripts="$(cd "$(dirname "$0")/../content/scripts" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$scripts"/*.input "$work/"
common=(--pref CombatGuideOver=1 --seed 7 --fixed-delta 0.0142857
        --wall-clock 2026-03-01T10:00:00 --script "$scripts/splash-match.script")

percentiles() {  # NAME: the sorted numbers on stdin
    awk -v name="$1" '{ v[NR] = $1 } END {
        split(".5 .95 .99 1", ps, " ")
        printf "  %-10s", name
        for (i = 1; i <= 4; i++) {
            k = int(ps[i] * NR + 0.999999); if (k < 1) k = 1
            printf "  p%s %7.2f", (i == 4 ? "max" : ps[i] * 100), v[k]
        }
        printf " ms\n"
    }'
}

summary() {  # CSV LABEL
    # Columns: frame, game_time, simulation_ms, present_ms, swap_ms, bytes_uploaded, draw_calls.
    local n
    n=$(($(wc -l <"$1") - 1))
    [[ $n -gt 0 ]] || { echo "window_frame.sh: $2: no frames" >&2; exit 1; }
    echo "$2: $n frames"
    tail -n +2 "$1" | awk -F, '{ print $3 + $4 + $5 }' | sort -g | percentiles frame
    tail -n +2 "$1" | cut -d, -f3 | sort -g | percentiles simulation
    tail -n +2 "$1" | cut -d, -f4 | sort -g | percentiles present
    tail -n +2 "$1" | cut -d, -f5 | sort -g | percentiles swap
    tail -n +2 "$1" | awk -F, '{ up += $6; dc += $7; f[NR] = $3 + $4 + $5 } END {
        printf "  per frame: %.0f bytes uploaded, %.1f draw calls\n", up / NR, dc / NR }'
    tail -n +2 "$1" | awk -F, '{ print $3 + $4 + $5 }' | sort -g |
        awk '{ v[NR] = $1 } END { k = int(.95 * NR + 0.999999); printf "  frame p95 against the 14.29-ms budget: %.2f\n", v[k] / 14.2857 }'
}

windowed() {  # LABEL [ENV...]
    local label="$1"
    shift
    local out="$work/$label.txt" status=0
    env "$@" LIBGL_ALWAYS_SOFTWARE=1 SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
        xvfb-run -a -s "-screen 0 1280x720x24" "$exe" --headless=false --window-size 1280x720 \
        --data-dir "$work/$label" --frame-stats "$work/$label.csv" "${common[@]}" >"$out" 2>&1 || status=$?
    if [[ $status -ne 0 ]] || ! grep -q '^ferrowick 0.1.0 windowed, ' "$out"; then
        echo "window_frame.sh: the windowed run ($label) failed, exit $status:" >&2
        grep -m3 -E 'window unavailable|start-up failed|OpenGL' "$out" >&2 || tail -5 "$out" >&2
        exit 1
    fi
    summary "$work/$label.csv" "$label"
}

windowed "windowed, llvmpipe default threads"
windowed "windowed, LP_NUM_THREADS=8" LP_NUM_THREADS=8

start=$(date +%s%N)
env -u DISPLAY -u WAYLAND_DISPLAY "$exe" --headless --screen-size 1280x720 --data-dir "$work/headless" \
    "${common[@]}" >"$work/headless.txt" 2>&1 || { echo "window_frame.sh: the headless run failed" >&2; exit 1; }
end=$(date +%s%N)
frames="$(awk -F, 'NR > 1 { n++; s += $3 } END { printf "%d %.3f", n, s }' "$work/windowed, llvmpipe default threads.csv")"
read -r n simulation <<<"$frames"
awk -v wall="$(((end - start) / 1000))e-6" -v n="$n" -v sim="$simulation" 'BEGIN {
    printf "headless: %.2f ms a frame over the same %d frames; windowed simulation %.2f ms a frame (ratio %.2f)\n",
        wall * 1000 / n, n, sim / n, (sim / n) / (wall * 1000 / n)
}'
