#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz/ with clang (ASan + UBSan) into
# build-fuzz/ and runs each for SECONDS (default 60), several at a time
# (FUZZ_JOBS, default half the cores). Each target starts from its seeds in
# tests/fuzz/seeds/<name without fuzz_>/ and the project's own files of its kind; what it
# finds on the way is kept in build-fuzz/corpus/<name>/, a crashing input in
# build-fuzz/artifacts/<name>/. Prints the inputs tried per target; fails
# when any target found a fault.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
jobs=${FUZZ_JOBS:-$(( ($(nproc) + 1) / 2 ))}
build=build-fuzz

cmake -S tests/fuzz -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null
cmake --build "$build" -j"$jobs" >/dev/null

# Seeds: the hand-made hostile inputs and the project's own files of each kind.
seed() { # target, files...
  local target=$1
  shift
  mkdir -p "$build/corpus/$target"
  cp -f tests/fuzz/seeds/"${target#fuzz_}"/* "$build/corpus/$target/" 2>/dev/null || true
  local f
  for f in "$@"; do
    [ -f "$f" ] && cp -f "$f" "$build/corpus/$target/seed-$(basename "$f")"
  done
  return 0
}
seed fuzz_list data/list.txt
seed fuzz_settings data/config.txt
seed fuzz_language data/language/*.txt
seed fuzz_versionfile
seed fuzz_changelist data/revscout/language/*.txt
seed fuzz_addresses
seed fuzz_picture tests/desktop/fixtures/*.bmp tests/desktop/fixtures/*.png tests/desktop/fixtures/*.jpg \
  tests/desktop/fixtures/*.jp2 tests/desktop/fixtures/*.j2k tests/desktop/fixtures/*.tif \
  tests/desktop/fixtures/*.tga data/*.png
seed fuzz_vcard tests/formats/fixtures/*.vcf

run() { # target
  local target=$1
  mkdir -p "$build/artifacts/$target"
  local extra=()
  # Pictures: room for real headers and a little data; the budget keeps memory low.
  [ "$target" = fuzz_picture ] && extra=(-max_len=65536)
  # Never let a finding stop the others: its status is read from the log.
  QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$build/$target" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$build/artifacts/$target/" "${extra[@]}" "$build/corpus/$target" \
    >"$build/$target.log" 2>&1 || echo "failed" >>"$build/$target.log"
}
export -f run
export build seconds

targets=(fuzz_list fuzz_settings fuzz_language fuzz_versionfile fuzz_changelist fuzz_addresses fuzz_picture
  fuzz_vcard)
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run {}'

status=0
for target in "${targets[@]}"; do
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/$target.log" | tail -1)
  if grep -q '^failed$' "$build/$target.log" || [ -z "$runs" ]; then
    echo "$target: FAILED, see $build/$target.log and $build/artifacts/$target/"
    status=1
  else
    echo "$target: ${runs} inputs in ${seconds} s, no fault"
  fi
done
exit $status
