#!/usr/bin/env bash
# Reminder's cost. Builds Release into its own folder, then on a private Xvfb
# without a window manager:
#  - runs Reminder over a list of 500 entries whose birthdays are all today
#    and whose reminders were all dismissed already (each is due, none shows a
#    window) and prints its wall time beside the sum of its designed pauses:
#    5 s at the start, 50 ms and 20 ms while it sets up, 100 ms per entry;
#    and the CPU time and peak memory of that whole run (no Qt loaded);
#  - beside it the same for a run that shows one window (started with --now,
#    ended by SIGTERM after WINDOW_SECONDS, which writes as a dismissal does);
#  - shows one reminder window without sound and prints the CPU time Reminder
#    uses over IDLE_SECONDS with the pointer outside the window.
#
#   bench/reminder.sh                      # 3 runs of each, 60 idle seconds
#   RUNS=1 IDLE_SECONDS=10 bench/reminder.sh
#
# BUILD_DIR (default build-startup) is the build folder; KEEP_BUILD=1 skips the build.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$here/build-startup}"
runs="${RUNS:-3}"
idle_seconds="${IDLE_SECONDS:-60}"
window_seconds="${WINDOW_SECONDS:-8}"
entries=500

source "$here/bench/startup/session.sh"

if [ "${KEEP_BUILD:-0}" != 1 ]; then
  cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release -DGLADWICK_BUILD_TESTS=OFF \
    -DGLADWICK_BUILD_BENCH=ON >/dev/null
  cmake --build "$build" -j"${JOBS:-6}" --target Reminder reminder-windows gladwick_stage_data \
    startup_probe startup_profile startup_rusage >/dev/null
fi
reminder="$stage/data/Reminder"
rusage="$build/bench/startup/startup_rusage"
pauses_ms=$((5000 + 50 + 20 + 100 * entries))

for ((i = 0; i < runs; i++)); do
  make_profile dismissed
  # wall_ms cpu_ms peak_kib
  "$rusage" -- "$reminder" >>"$work/nothing.txt"
  make_profile one-due
  "$rusage" --term-after "$window_seconds" -- "$reminder" --now >>"$work/window.txt"
  make_profile one-due
  # The window shows after the start's pauses; the probe waits for it.
  "$probe" --timeout 30 --idle "$idle_seconds" -- "$reminder" >>"$work/idle.txt"
done

median() { # file column
  awk -v c="$2" '{ print $c }' "$1" | sort -g | awk '{ v[NR] = $1 } END {
    if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
awk '{ print $1 * 1000 }' "$work/nothing.txt" >"$work/wall.txt"
wall="$(median "$work/wall.txt" 1)"
idle="$(median "$work/idle.txt" 4)"
printf '%s runs, %s due entries already dismissed, Xvfb without a window manager\n' "$runs" "$entries"
awk -v w="$wall" -v p="$pauses_ms" -v all="$(sort -g "$work/wall.txt" | awk '{printf "%s%.3f", (NR > 1 ? " " : ""), $1 / 1e6}')" 'BEGIN {
  printf "%-34s %10.3f s (runs: %s)\n", "wall time (median)", w / 1e6, all
  printf "%-34s %10.3f s\n", "designed pauses", p / 1e3
  printf "%-34s %10.4f\n", "ratio", (w / 1e3) / p }'
printf '%-34s %14s %14s\n' "whole run" "nothing due" "one window"
printf '%-34s %11.3f ms %11.3f ms\n' "CPU time (median)" "$(median "$work/nothing.txt" 2)" "$(median "$work/window.txt" 2)"
awk -v n="$(median "$work/nothing.txt" 3)" -v w="$(median "$work/window.txt" 3)" 'BEGIN {
  printf "%-34s %10.2f MiB %10.2f MiB\n", "peak memory (median)", n / 1024, w / 1024 }'
awk -v c="$idle" -v s="$idle_seconds" -v all="$(awk '{printf "%s%s", (NR > 1 ? " " : ""), $4}' "$work/idle.txt")" 'BEGIN {
  printf "%-34s %10.3f ms (runs: %s)\n", "reminder window idle CPU (median)", c, all
  printf "%-34s %10.4f%% over %s s\n", "idle CPU (share)", c / (s * 10), s }'
