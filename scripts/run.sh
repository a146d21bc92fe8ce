#!/usr/bin/env bash
# Installs what is missing, builds Gladwick into build/ and starts it from its
# staged installation folder.
set -euo pipefail
cd "$(dirname "$0")/.."
# Gladwick is a desktop program: say so now rather than after the build.
if [ -n "${DISPLAY:-}" ] && { ! command -v xdpyinfo >/dev/null || xdpyinfo -display "$DISPLAY" >/dev/null 2>&1; }; then
  :
elif [ -n "${WAYLAND_DISPLAY:-}" ] && { [ -S "$WAYLAND_DISPLAY" ] || [ -S "${XDG_RUNTIME_DIR:-}/$WAYLAND_DISPLAY" ]; }; then
  :
else
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    reason="DISPLAY is not set"
  elif [ -n "${DISPLAY:-}" ]; then
    reason="the X display \"$DISPLAY\" could not be opened"
  else
    reason="the Wayland display \"$WAYLAND_DISPLAY\" could not be reached"
  fi
  echo "Gladwick needs a graphical desktop: no display could be opened ($reason)." >&2
  exit 1
fi
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLADWICK_BUILD_TESTS=OFF -DGLADWICK_BUILD_BENCH=OFF >/dev/null
cmake --build build -j"$(nproc)"
cd build/stage
exec ./Gladwick
