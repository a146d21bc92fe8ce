#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Gladwick need.
# Only packages that are missing are installed; run as root or through sudo.
set -euo pipefail

packages=(
  # build
  build-essential cmake pkg-config git
  # (qt6-base-dev brings Qt Print Support and its CUPS plugin: the print dialog)
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev
  libpng-dev zlib1g-dev libjpeg-dev libtiff-dev libopenjp2-7-dev libstb-dev
  libpcre2-dev libsndfile1-dev libvorbis-dev libflac-dev libsdl2-dev
  # HTTP of the version checker and the address-book sync
  libcurl4-openssl-dev ca-certificates
  # fontconfig loaded on a thread of its own while Qt starts
  libfontconfig-dev
  # the display check before Qt starts
  libxcb1-dev
  libgtest-dev libbenchmark-dev
  # the start-up measurement watches windows through X Damage
  libxcb-damage0-dev
  # birthdays in and out: iCalendar
  libical-dev
  # address-book sync: the secret store through QtKeychain (libsecret is opened at run time)
  qtkeychain-qt6-dev libsecret-1-0
  # run
  fonts-liberation fonts-dejavu-core fontconfig xdg-utils
  # Qt's own dialogs and buttons (file and colour choosers, Yes/No) in the chosen language
  qt6-translations-l10n
  # Wayland desktops without XWayland
  qt6-wayland
  # test: a real X server, a window manager, input and clock tools
  xvfb xauth xdotool x11-utils openbox wmctrl faketime imagemagick
  # test: a headless Wayland compositor for the native-Wayland runs
  weston
  # test: an independent iCalendar parser for the exported calendars
  python3-icalendar python3-dateutil
  # test: an independent vCard parser for the exported contacts, and the
  # printed calendar's PDF rendered and its text read (pdftoppm, pdftotext, pdffonts)
  python3-vobject poppler-utils
  # test: a real CardDAV server, a real secret store, certificates; the
  # scripted broken and hostile servers (tests/sync/servers) run on python3
  radicale gnome-keyring dbus-daemon openssl python3
  # test: a second real CardDAV server, strict about sync tokens
  xandikos
  # fuzzing (scripts/fuzz.sh): clang recommends its runtime libraries only, and
  # libFuzzer lives there
  clang-14 libclang-rt-14-dev
  # test: systemd-analyze checks the daily run's user units offline
  systemd
  # packaging checks
  desktop-file-utils appstream lintian dpkg-dev file
  # benchmark: Debian's birthday(1) beside gladwick --upcoming
  birthday
  # source checks: the format test
  clang-format
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
# Wait up to ten minutes for another apt or dpkg to finish instead of failing.
lock_timeout=600
apt_get=("${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=$lock_timeout)

# apt-get update does not wait for the package-list lock (only for dpkg's),
# so it is tried again while another apt holds that lock.
errors=$(mktemp)
trap 'rm -f "$errors"' EXIT
waited=0
until "${apt_get[@]}" update -qq 2>"$errors"; do
  if ! grep -q 'Could not get lock' "$errors" || [ $waited -ge $lock_timeout ]; then
    cat "$errors" >&2
    exit 100
  fi
  if [ $waited -eq 0 ]; then echo "Waiting for another package manager to finish"; fi
  sleep 5
  waited=$((waited + 5))
done
cat "$errors" >&2
"${apt_get[@]}" install -y -qq --no-install-recommends "${missing[@]}"
