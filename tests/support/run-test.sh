#!/usr/bin/env bash
# Runs one test executable with a private, empty user profile:
#   run-test.sh HOME_DIR [--xserver] EXECUTABLE [ARGS...]
# With --xserver the test runs inside its own Xvfb display with openbox, so it
# can work real windows as a user does.
set -u
home=$1; shift
xserver=0
if [ "${1:-}" = "--xserver" ]; then xserver=1; shift; fi

rm -rf "$home"
mkdir -p "$home/.config" "$home/.local/share" "$home/.cache" "$home/runtime" "$home/tmp"
chmod 700 "$home/runtime"
export HOME="$home"
export XDG_CONFIG_HOME="$home/.config"
export XDG_DATA_HOME="$home/.local/share"
export XDG_CACHE_HOME="$home/.cache"
export XDG_RUNTIME_DIR="$home/runtime"
export TMPDIR="$home/tmp"
unset XDG_CONFIG_DIRS XDG_DOCUMENTS_DIR SESSION_MANAGER DBUS_SESSION_BUS_ADDRESS
# A first start takes the desktop's language: tests start on an English one
# unless they set another.
unset LC_ALL LC_MESSAGES LANGUAGE
export LANG=C.UTF-8

if [ $xserver -eq 0 ]; then
  exec "$@"
fi

# Private X server: Xvfb picks a free display number and reports it.
unset QT_QPA_PLATFORM
fifo="$home/displayfd"
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >"$home/xvfb.log" 2>&1 &
xvfb_pid=$!
read -r display <"$fifo"
rm -f "$fifo"
export DISPLAY=":$display"
# A session bus of its own, as a desktop session has. Without one each Qt
# program autolaunches a bus, forking while its other threads run; under the
# sanitizers such a child can hang before it execs, and the program with it.
dbus-daemon --session --fork --nopidfile --print-address=3 --print-pid=4 3>"$home/bus.address" 4>"$home/bus.pid"
read -r DBUS_SESSION_BUS_ADDRESS <"$home/bus.address"
read -r bus_pid <"$home/bus.pid"
export DBUS_SESSION_BUS_ADDRESS
openbox --sm-disable >"$home/openbox.log" 2>&1 &
wm_pid=$!
# Windows mapped while the window manager is still starting can be lost, so
# the test starts only once openbox answers (generously: CI machines are busy).
wm_up=0
for _ in $(seq 300); do
  if wmctrl -m >/dev/null 2>&1; then wm_up=1; break; fi
  sleep 0.1
done
if [ $wm_up -eq 0 ]; then
  echo "run-test.sh: the window manager did not start" >&2
  kill "$wm_pid" "$xvfb_pid" "$bus_pid" 2>/dev/null
  exit 1
fi
sleep 0.5

"$@"
rc=$?
kill "$wm_pid" 2>/dev/null
kill "$xvfb_pid" 2>/dev/null
kill "$bus_pid" 2>/dev/null
wait 2>/dev/null
exit $rc
