#!/usr/bin/env bash
# Takes the user guide's pictures from the real programs, in one language:
#   scripts/make-screenshots.sh STAGE_DIR LANGUAGE OUT_DIR
# for example  scripts/make-screenshots.sh build/stage Français docs/screenshots/Français
# It runs Gladwick, Reminder and the version checker with a profile of its own
# on a private Xvfb with openbox, and writes main-window.png, entry-editor.png,
# reminder.png and version-checker.png.
set -euo pipefail
stage=$(cd "$1" && pwd)
language=$2
mkdir -p "$3"
out=$(cd "$3" && pwd)
[ -f "$stage/data/language/$language.txt" ] || { echo "no language file $language.txt" >&2; exit 1; }

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/runtime"
export XDG_DOCUMENTS_DIR="$work/home/Documents" TMPDIR="$work/tmp"
unset QT_QPA_PLATFORM LC_ALL LC_MESSAGES LANGUAGE SESSION_MANAGER
export LANG=C.UTF-8 SDL_AUDIODRIVER=dummy
mkdir -p "$XDG_CONFIG_HOME/Corvane/Gladwick/v.1.3" "$HOME/Documents/Corvane/Gladwick/v.1.3" "$XDG_RUNTIME_DIR" "$TMPDIR"
chmod 700 "$XDG_RUNTIME_DIR"

# The settings of a profile past its first start, and a list whose first
# person has her birthday today and the last one in four days.
python3 - "$stage" "$language" "$XDG_CONFIG_HOME/Corvane/Gladwick/v.1.3/config.txt" \
  "$HOME/Documents/Corvane/Gladwick/v.1.3/list.txt" <<'EOF'
import datetime, sys
stage, language, config, listfile = sys.argv[1:]
slots = ['0', '1', '1', '100', '50', '900', '660', '2004735', stage + '/data/birthday.ogg', '99999',
         language, '2', '99999', stage + '/data']
open(config, 'wb').write('\r\n'.join(slots).encode())
today = datetime.date.today()
def shifted(days, year):
    d = today + datetime.timedelta(days=days)
    return d.day, d.month, year
people = [
    ('Clara Whitfield', shifted(0, 1991), '12 Rosemary Lane', 'Bristol BS1 4DJ', 'United Kingdom',
     '+44 20 7946 0321', 'clara.whitfield@example.org', 'watercolour paints'),
    ('Tom Berger', shifted(10, 1985), '', '', '', '', '', ''),
    ('Aunt Miriam', shifted(52, 1952), '', '', '', '', '', 'orchid'),
    ('Jonas Keller', shifted(95, 2001), '', '', '', '', '', ''),
    ('Priya Natarajan', shifted(135, 1988), '', '', '', '', '', 'tea'),
    ('Grandpa Ernest', shifted(179, 1939), '', '', '', '', '', ''),
    ('Lena Hoffmann', shifted(190, 1995), '', '', '', '', '', ''),
    ('Marco Rossi', shifted(236, 1979), '', '', '', '', '', ''),
    ('Sophie Laurent', shifted(280, 1993), '', '', '', '', '', ''),
    ('Ben Okafor', shifted(291, 2010), '', '', '', '', '', ''),
    ('Oliver Grant', shifted(4, 1990), '', '', '', '', '', 'jazz records'),
]
entries = []
for name, (day, month, year), l1, l2, l3, phone, mail, gifts in people:
    entries.append([name, str(day), str(month), str(year), '1', '1', '', phone, mail, l1, l2, l3,
                    'https://www.facebook.com/example', '', 'https://twitter.com/example', gifts])
lines = [str(len(entries))] + [e[f] for f in range(16) for e in entries]
open(listfile, 'wb').write(('\r\n'.join(lines)).encode())
EOF

fifo="$work/displayfd"
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
pids+=($!)
read -r display <"$fifo"
export DISPLAY=":$display"
dbus-daemon --session --fork --nopidfile --print-address=3 --print-pid=4 3>"$work/bus" 4>"$work/bus.pid"
read -r DBUS_SESSION_BUS_ADDRESS <"$work/bus"
export DBUS_SESSION_BUS_ADDRESS
pids+=("$(cat "$work/bus.pid")")
openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do wmctrl -m >/dev/null 2>&1 && break; sleep 0.1; done

geometry() { xdotool getwindowgeometry --shell "$1" | sed -n 's/^\(X\|Y\|WIDTH\|HEIGHT\)=//p' | xargs echo; }
click_at() { # window, x and y inside its client area
  local x y w h
  read -r x y w h < <(geometry "$1")
  xdotool mousemove --sync $((x + $2)) $((y + $3)) click 1
}
window_of() { # program pid, window class or name part
  for _ in $(seq 100); do
    if id=$(xdotool search --all --onlyvisible --pid "$1" --name "$2" 2>/dev/null | head -1) && [ -n "$id" ]; then
      echo "$id"; return 0
    fi
    sleep 0.1
  done
  return 1
}
shoot() { sleep 0.7; import -frame -window "$1" "$out/$2"; }

"$stage/Gladwick" >/dev/null 2>&1 &
gladwick=$!
pids+=("$gladwick")
main=$(window_of "$gladwick" GLADWICK)
click_at "$main" 300 146
xdotool mousemove 1200 1000
shoot "$main" main-window.png

# The edit button, second of the three at the bottom left.
read -r _ _ _ height < <(geometry "$main")
click_at "$main" 62 $((height - 42))
editor=$(window_of "$gladwick" "$(sed -n 48p "$stage/data/language/$language.txt" | tr -d '\r')")
shoot "$editor" entry-editor.png
xdotool key --window "$editor" Escape 2>/dev/null || true
sleep 0.3
wmctrl -c GLADWICK || true
wait "$gladwick" 2>/dev/null || true

"$stage/data/Reminder" >/dev/null 2>&1 &
reminder=$!
pids+=("$reminder")
first=$(window_of "$reminder" .)
sleep 1
shoot "$first" reminder.png
kill "$reminder" 2>/dev/null || true

(cd "$stage/data/revscout" && exec "./Corv Revscout" 0 "$language") >/dev/null 2>&1 &
checker=$!
pids+=("$checker")
shoot "$(window_of "$checker" Revscout)" version-checker.png
kill "$checker" 2>/dev/null || true
echo "$out: main-window.png entry-editor.png reminder.png version-checker.png"
