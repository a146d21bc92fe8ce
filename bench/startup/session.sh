# Sourced by bench/startup.sh and bench/reminder.sh: a profile of its own and a
# private X server without a window manager, for programs built in $build.
# Sets work (a folder removed at exit), stage, probe and DISPLAY.
#
#   make_profile [dismissed|one-due]    writes the settings and the list anew

# Both programs talk to a session bus at start (Qt's theme and accessibility).
# Without one, the first program on the display would autolaunch a bus
# through dbus-launch and pay for it alone: the runs share one private bus,
# as a desktop session has one. Sourced, this sees the script's arguments.
if [ -z "${GLADWICK_BENCH_BUS:-}" ]; then
  export GLADWICK_BENCH_BUS=1
  exec dbus-run-session -- "$0" "$@"
fi

work="$(mktemp -d)"
xvfb_pid=""
runtime=""
cleanup() {
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work" ${runtime:+"$runtime"}
}
trap cleanup EXIT

stage="$build/stage"
probe="$build/bench/startup/startup_probe"

export HOME="$work/home"
export XDG_CONFIG_HOME="$HOME/.config"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY SESSION_MANAGER
# A session's runtime folder is a tmpfs (/run/user/UID): the single-instance
# lock file's sync costs nothing there, as it does not at a real logon.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  runtime="$(mktemp -d -p /dev/shm gladwick-bench.XXXXXX)"
else
  runtime="$work/runtime"
  mkdir -m 700 "$runtime"
fi
chmod 700 "$runtime"
export XDG_RUNTIME_DIR="$runtime"

make_profile() {
  local config="$XDG_CONFIG_HOME/Corvane/Gladwick/v.1.3"
  local documents="$HOME/Documents/Corvane/Gladwick/v.1.3"
  mkdir -p "$config" "$documents"
  "$build/bench/startup/startup_profile" "$config/config.txt" "$documents/list.txt" "$stage/data" "$@"
}

# A private X server; it names its display once it is ready.
exec {displayfd}<> <(:)
Xvfb -displayfd "$displayfd" -screen 0 1600x1200x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
read -r -t 20 -u "$displayfd" display
export DISPLAY=":$display"
