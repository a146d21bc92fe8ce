#!/usr/bin/env bash
# Makes data/birthday.ogg, the reminder's default sound: a short tune of our
# own, four bars of bell-like notes over soft chords. It starts and ends in
# silence, so it loops without a click. Needs sox with libsox-fmt-all.
#   scripts/make-birthday-tune.sh [output.ogg]
set -euo pipefail
out=${1:-"$(dirname "$0")/../data/birthday.ogg"}
rate=44100
eighth=0.18 # seconds
lead_in=0.03
tail=1.1    # the last chord dies away before the loop starts again

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# MIDI note number to frequency in Hz.
freq() { awk -v n="$1" 'BEGIN { printf "%.4f", 440 * 2 ^ ((n - 69) / 12) }'; }
calc() { awk "BEGIN { printf \"%.4f\", $1 }"; }

# bell START LENGTH NOTE LEVEL: a struck tone whose overtones fade sooner
# than its fundamental.
count=0
bell() {
    local start=$1 length=$2 f
    f=$(freq "$3")
    count=$((count + 1))
    local base="$tmp/n$count"
    sox -n -r $rate -c 1 "$base-1.wav" synth "$length" sine "$f" \
        fade l 0.006 "$length" "$(calc "$length - 0.006")" vol "$4"
    sox -n -r $rate -c 1 "$base-2.wav" synth "$length" sine "$(calc "$f * 2.0")" \
        fade l 0.004 "$length" "$(calc "$length * 0.8")" vol "$(calc "$4 * 0.35")"
    sox -n -r $rate -c 1 "$base-3.wav" synth "$(calc "$length * 0.5")" sine "$(calc "$f * 3.01")" \
        fade l 0.004 "$(calc "$length * 0.5")" "$(calc "$length * 0.5 - 0.004")" vol "$(calc "$4 * 0.12")"
    sox -m -v 1 "$base-1.wav" -v 1 "$base-2.wav" -v 1 "$base-3.wav" "$base.wav" pad "$start"
    rm -f "$base"-[123].wav
}

# The melody: note number and length in eighths, four bars of eight.
melody=(
    67 2  72 1  76 1  79 2  76 2
    77 1  76 1  74 1  72 1  74 4
    76 2  79 1  84 1  83 2  79 2
    81 1  79 1  77 1  74 1  72 4
)
t=$lead_in
for ((i = 0; i < ${#melody[@]}; i += 2)); do
    note=${melody[i]}
    length=$(calc "${melody[i + 1]} * $eighth")
    ring=$(calc "$length + 0.45")
    if ((i + 2 == ${#melody[@]})); then ring=$(calc "$length + $tail - 0.1"); fi
    bell "$t" "$ring" "$note" 0.30
    t=$(calc "$t + $length")
done
total=$(calc "$t + $tail")

# Chords, one struck at each change: C, G, A minor, F, C.
bar=$(calc "8 * $eighth")
chord() {
    local start=$1 length=$2
    shift 2
    for note in "$@"; do bell "$start" "$length" "$note" 0.09; done
}
chord "$lead_in" "$(calc "$bar + 0.3")" 48 52 55
chord "$(calc "$lead_in + $bar")" "$(calc "$bar + 0.3")" 43 47 50
chord "$(calc "$lead_in + 2 * $bar")" "$(calc "$bar + 0.3")" 45 48 52
chord "$(calc "$lead_in + 3 * $bar")" "$(calc "$bar / 2 + 0.3")" 41 45 48
chord "$(calc "$lead_in + 3.5 * $bar")" "$(calc "$bar / 2 + $tail - 0.1")" 48 52 55

# A silent bed of the full length keeps the mix from ending early.
sox -n -r $rate -c 1 "$tmp/n0-bed.wav" trim 0 "$total"
inputs=()
for f in "$tmp"/n*.wav; do inputs+=(-v 1 "$f"); done
sox -m "${inputs[@]}" "$tmp/mix.wav"
# Exact length, peak at -3 dB, and the very ends brought to zero.
sox "$tmp/mix.wav" "$tmp/tune.wav" trim 0 "$total" gain -n -3 fade t 0.002 "$total" 0.25
mkdir -p "$(dirname "$out")"
sox "$tmp/tune.wav" --comment "" -C 3 "$out"
