#!/usr/bin/env bash
# Runs one test executable in a private session with an empty user profile:
#   run-test.sh HOME_DIR [--xserver] EXECUTABLE [ARGS...]
# Nothing of the session it is started from reaches the test (display, session
# bus, keyring, runtime folder), so it runs alike from a desktop terminal, over
# ssh and in CI. The test gets a session bus and an unlocked keyring of its
# own and, with --xserver, its own Xvfb display with openbox, so it can work
# real windows as a user does; without it, no display at all.
# Afterwards every process of the test's HOME is ended; one that the test
# left running (not a service of its bus) fails it.
set -u
home=$1; shift
xserver=0
if [ "${1:-}" = "--xserver" ]; then xserver=1; shift; fi

# The processes whose HOME is the test's or a folder below it (a test may
# give the programs it starts a HOME of their own).
home_processes() {
  local dir pid var
  for dir in /proc/[0-9]*; do
    pid=${dir#/proc/}
    [ "$pid" = $$ ] && continue
    while IFS= read -r -d '' var; do
      case $var in
        "HOME=$home" | "HOME=$home/"*) echo "$pid"; break ;;
      esac
    done 2>/dev/null <"$dir/environ"
  done
}

# The processes below the given ones (a bus starts the services asked of it).
descendants() {
  ps -e -o pid= -o ppid= | awk -v roots=" $* " '
    { parent[$1] = $2 }
    END {
      for (p in parent) {
        q = p
        while (q in parent && q > 1) {
          q = parent[q]
          if (index(roots, " " q " ")) { print p; break }
        }
      }
    }'
}

# TERM, then KILL for what is left after two seconds.
end_processes() {
  [ $# -eq 0 ] && return
  kill -TERM "$@" 2>/dev/null
  local _ pid left
  for _ in $(seq 20); do
    left=0
    for pid in "$@"; do kill -0 "$pid" 2>/dev/null && left=1; done
    [ $left -eq 0 ] && return
    sleep 0.1
  done
  kill -KILL "$@" 2>/dev/null
}

end_home_processes() {
  # shellcheck disable=SC2046
  end_processes $(home_processes)
}

# Leftovers of a run that was killed before it could clean up.
end_home_processes
rm -rf "$home"
mkdir -p "$home/.config" "$home/.local/share" "$home/.cache" "$home/runtime" "$home/tmp"
chmod 700 "$home/runtime"
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS XDG_RUNTIME_DIR AT_SPI_BUS_ADDRESS \
  GNOME_KEYRING_CONTROL SESSION_MANAGER XDG_CONFIG_DIRS XDG_DOCUMENTS_DIR
export HOME="$home"
export XDG_CONFIG_HOME="$home/.config"
export XDG_DATA_HOME="$home/.local/share"
export XDG_CACHE_HOME="$home/.cache"
export XDG_RUNTIME_DIR="$home/runtime"
export TMPDIR="$home/tmp"
# A first start takes the desktop's language: tests start on an English one
# unless they set another.
unset LC_ALL LC_MESSAGES LANGUAGE
export LANG=C.UTF-8
trap 'end_home_processes; exit 1' HUP INT TERM

started=()
fail_setup() {
  echo "run-test.sh: $1" >&2
  end_home_processes
  exit 1
}

if [ $xserver -eq 1 ]; then
  # Xvfb picks a free display number and reports it.
  unset QT_QPA_PLATFORM
  fifo="$home/displayfd"
  mkfifo "$fifo"
  # A test may ask for another screen size (GLADWICK_TEST_SCREEN, e.g. 1366x768x24).
  Xvfb -displayfd 3 -screen 0 "${GLADWICK_TEST_SCREEN:-1280x1024x24}" -nolisten tcp 3>"$fifo" >"$home/xvfb.log" 2>&1 &
  started+=($!)
  read -r display <"$fifo"
  rm -f "$fifo"
  [ -n "$display" ] || fail_setup "Xvfb did not start"
  export DISPLAY=":$display"
fi

# A session bus of its own, as a desktop session has. Without one each Qt
# program autolaunches a bus, forking while its other threads run; under the
# sanitizers such a child can hang before it execs, and the program with it.
dbus-daemon --session --fork --nopidfile --print-address=3 --print-pid=4 \
  3>"$home/bus.address" 4>"$home/bus.pid" || fail_setup "the session bus did not start"
read -r DBUS_SESSION_BUS_ADDRESS <"$home/bus.address"
read -r bus_pid <"$home/bus.pid"
export DBUS_SESSION_BUS_ADDRESS
started+=("$bus_pid")

# A keyring of its own, unlocked with an empty password: a secret stored by a
# test never asks for a new keyring's password, on no display.
printf '' | gnome-keyring-daemon --unlock --components=secrets --daemonize >"$home/keyring.env" 2>&1 ||
  fail_setup "the keyring did not start"

if [ $xserver -eq 1 ]; then
  openbox --sm-disable >"$home/openbox.log" 2>&1 &
  started+=($!)
  # Windows mapped while the window manager is still starting can be lost, so
  # the test starts only once openbox answers (generously: CI machines are busy).
  wm_up=0
  for _ in $(seq 300); do
    if wmctrl -m >/dev/null 2>&1; then wm_up=1; break; fi
    sleep 0.1
  done
  [ $wm_up -eq 1 ] || fail_setup "the window manager did not start"
  sleep 0.5
fi
# What the session consists of before the test: the bus's services stay its own.
mapfile -t session < <(home_processes)

"$@"
rc=$?

mapfile -t left < <(home_processes)
# shellcheck disable=SC2068
mapfile -t services < <(descendants ${started[@]} ${session[@]})
leaked=()
for pid in "${left[@]}"; do
  case " ${session[*]} ${services[*]} " in
    *" $pid "*) ;;
    *) leaked+=("$pid") ;;
  esac
done
if [ ${#leaked[@]} -gt 0 ]; then
  echo "run-test.sh: the test left these processes running:" >&2
  ps -o pid=,args= -p "$(IFS=,; echo "${leaked[*]}")" >&2
  [ $rc -eq 0 ] && rc=1
fi
end_home_processes
exit $rc
