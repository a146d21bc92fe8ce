#!/usr/bin/env bash
# gladwick --upcoming beside Debian's birthday(1) on the same 500 people:
# runs both alternately, prints the mean time of each and their ratio
# (gladwick / birthday; at most 1.0 means gladwick is not slower).
#   bench/upcoming.sh [RUNS]       (default 400 runs of each)
# Builds an optimised stage into build-bench/ when it is not there.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-400}
command -v birthday >/dev/null || { echo "birthday(1) is missing: sudo apt-get install birthday" >&2; exit 1; }

build=build-bench
if [ ! -x "$build/stage/gladwick" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DGLADWICK_BUILD_TESTS=OFF -DGLADWICK_BUILD_BENCH=OFF >/dev/null
fi
cmake --build "$build" -j"$(nproc)" --target gladwick_command gladwick_stage_data >/dev/null
gladwick="$PWD/$build/stage/gladwick"

# A profile of its own with the same 500 people in both formats; the lead
# time of 10 days in the settings matches birthday -W 10.
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
config="$home/.config/Corvane/Gladwick/v.1.3"
documents="$home/Documents/Corvane/Gladwick/v.1.3"
mkdir -p "$config" "$documents"
python3 - "$config/config.txt" "$documents/list.txt" "$home/.birthdays" "$PWD/data/config.txt" <<'PY'
import random, sys
config, listfile, birthdays, defaults = sys.argv[1:]
settings = open(defaults, 'rb').read().split(b'\r\n')
settings[0] = b'6'  # lead time index 6: 10 days
open(config, 'wb').write(b'\r\n'.join(settings))
random.seed(500)
days = [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31]
# list.txt holds the first field of every entry, then the second, and so on.
fields, plain = [[] for _ in range(16)], []
for i in range(500):
    month = random.randint(1, 12)
    day = random.randint(1, days[month - 1])
    year = random.randint(1940, 2015)
    name = 'Person %03d' % i
    values = [name, str(day), str(month), str(year), '1', '1'] + [''] * 10
    for f in range(16):
        fields[f].append(values[f].encode())
    plain.append('%s=%02d/%02d/%04d bd' % (name, day, month, year))
lines = [b'500'] + [v for column in fields for v in column]
open(listfile, 'wb').write(b'\r\n'.join(lines))
open(birthdays, 'w').write('\n'.join(plain) + '\n')
PY

export HOME="$home"
unset XDG_CONFIG_HOME
[ -n "$("$gladwick" --upcoming 365 | head -1)" ] || { echo "gladwick --upcoming printed nothing" >&2; exit 1; }
[ -n "$(birthday -f "$home/.birthdays" -W 365 | head -1)" ] || { echo "birthday printed nothing" >&2; exit 1; }

ours=0
theirs=0
for ((i = 0; i < runs; ++i)); do
  t0=$(date +%s%N)
  "$gladwick" --upcoming >/dev/null
  t1=$(date +%s%N)
  birthday -f "$home/.birthdays" -W 10 >/dev/null
  t2=$(date +%s%N)
  ours=$((ours + t1 - t0))
  theirs=$((theirs + t2 - t1))
done
awk -v o="$ours" -v t="$theirs" -v n="$runs" 'BEGIN {
  printf "gladwick --upcoming  %.3f ms per run\n", o / n / 1e6
  printf "birthday -W 10        %.3f ms per run\n", t / n / 1e6
  printf "ratio                %.2f\n", o / t
}'
