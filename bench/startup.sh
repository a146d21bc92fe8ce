#!/usr/bin/env bash
# Start-up and idle cost of Gladwick beside a bare Qt main window with a menu
# bar and one label. Builds Release into its own folder, writes a profile with
# 500 entries, then on a private Xvfb without a window manager runs both
# programs alternately and prints the medians and the ratio Gladwick / bare of:
# the first map of the window, its first paint (ms from the fork), the peak
# resident memory at the first paint (MiB), and the CPU time used while idle
# with the pointer outside the window (ms over IDLE_SECONDS).
#
#   bench/startup.sh                    # 20 start-up runs each, 3 idle runs of 60 s each
#   RUNS=5 IDLE_RUNS=1 IDLE_SECONDS=10 bench/startup.sh   # a quick look
#
# BUILD_DIR (default build-startup) is the build folder; KEEP_BUILD=1 skips the build.
# The runs share one private session bus (dbus-run-session), as a desktop session has one.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$here/build-startup}"
runs="${RUNS:-20}"
idle_runs="${IDLE_RUNS:-3}"
idle_seconds="${IDLE_SECONDS:-60}"

source "$here/bench/startup/session.sh"

if [ "${KEEP_BUILD:-0}" != 1 ]; then
  cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release -DGLADWICK_BUILD_TESTS=OFF \
    -DGLADWICK_BUILD_BENCH=ON >/dev/null
  cmake --build "$build" -j"${JOBS:-6}" --target Gladwick gladwick_stage_data \
    startup_bare startup_probe startup_profile >/dev/null
fi
bare="$build/bench/startup/startup_bare"
# The profile: settings asking no first-start question, a full list.
make_profile

run() { # which idle-seconds
  local program
  if [ "$1" = bare ]; then program=("$bare"); else program=("$stage/Gladwick"); fi
  "$probe" --idle "$2" -- "${program[@]}"
}

# One unmeasured start of each warms the file cache.
run bare 0 >/dev/null
run gladwick 0 >/dev/null
for ((i = 0; i < runs; i++)); do
  run bare 0 >>"$work/bare.txt"
  run gladwick 0 >>"$work/gladwick.txt"
done
for ((i = 0; i < idle_runs; i++)); do
  run bare "$idle_seconds" >>"$work/bare-idle.txt"
  run gladwick "$idle_seconds" >>"$work/gladwick-idle.txt"
done

median() { # file column
  awk -v c="$2" '{ print $c }' "$1" | sort -g | awk '{ v[NR] = $1 } END {
    if (NR == 0) { print "nan"; exit }
    if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
row() { # label bare gladwick
  awk -v l="$1" -v b="$2" -v g="$3" 'BEGIN {
    r = (b > 0) ? sprintf("%.3f", g / b) : "-"
    printf "%-26s %12.3f %12.3f %8s\n", l, b, g, r }'
}
printf '%s runs each (idle: %s runs of %s s), 500 entries, Xvfb without a window manager\n' \
  "$runs" "$idle_runs" "$idle_seconds"
printf '%-26s %12s %12s %8s\n' "median" "bare Qt" "Gladwick" "ratio"
row "first map (ms)" "$(median "$work/bare.txt" 1)" "$(median "$work/gladwick.txt" 1)"
row "first paint (ms)" "$(median "$work/bare.txt" 2)" "$(median "$work/gladwick.txt" 2)"
row "peak RSS at paint (MiB)" "$(awk '{print $3/1024}' "$work/bare.txt" | sort -g | awk '{v[NR]=$1} END {print (NR%2)?v[(NR+1)/2]:(v[NR/2]+v[NR/2+1])/2}')" \
  "$(awk '{print $3/1024}' "$work/gladwick.txt" | sort -g | awk '{v[NR]=$1} END {print (NR%2)?v[(NR+1)/2]:(v[NR/2]+v[NR/2+1])/2}')"
if [ "$idle_runs" -gt 0 ]; then
  b="$(median "$work/bare-idle.txt" 4)"
  g="$(median "$work/gladwick-idle.txt" 4)"
  row "idle CPU (ms in ${idle_seconds} s)" "$b" "$g"
  awk -v b="$b" -v g="$g" -v s="$idle_seconds" 'BEGIN {
    printf "%-26s %11.4f%% %11.4f%%\n", "idle CPU (share)", b / (s * 10), g / (s * 10) }'
fi
