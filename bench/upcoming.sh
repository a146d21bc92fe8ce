#!/usr/bin/env bash
# gladwick --upcoming beside Debian's birthday(1) on the same 500 people:
# bench/spawnrunner starts both alternately with posix_spawn, times each run
# with the monotonic clock (warm-up runs first) and prints the median and mean
# of each and their ratios (gladwick / birthday; at most 1.0 means gladwick is
# not slower).
#   bench/upcoming.sh [RUNS]       (default 2000 runs of each)
# Builds an optimised stage and the runner into build-bench/.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-2000}
command -v birthday >/dev/null || { echo "birthday(1) is missing: sudo apt-get install birthday" >&2; exit 1; }

build=build-bench
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DGLADWICK_BUILD_TESTS=OFF -DGLADWICK_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j4 --target gladwick_command gladwick_stage_data spawnrunner >/dev/null
gladwick="$PWD/$build/stage/gladwick"
runner="$PWD/$build/bench/spawnrunner"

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

"$runner" -n "$runs" -w 100 -- "$gladwick" --upcoming -- "$(command -v birthday)" -f "$home/.birthdays" -W 10
