#!/usr/bin/env bash
# Renders every committed PNG picture from its SVG source. Only needed after
# changing the artwork; building uses the committed PNGs.
#   resources/pictures/src/NAME.svg  -> resources/pictures/NAME.png (built-in pictures)
#   resources/data-pictures/NAME.svg -> data/NAME.png               (shipped pictures)
#   packaging/icons/gladwick.svg     -> packaging/icons/SIZE/gladwick.png
# Needs rsvg-convert from Debian's librsvg2-bin (apt-get install librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v rsvg-convert >/dev/null 2>&1; then
  echo "render-artwork.sh needs rsvg-convert: apt-get install librsvg2-bin" >&2
  exit 1
fi

# Writes through a temporary file so that a failed render leaves the old PNG.
render() { # svg png [size]
  local tmp="$2.tmp"
  mkdir -p "$(dirname "$2")"
  if [ $# -ge 3 ]; then
    rsvg-convert --width "$3" --height "$3" "$1" -o "$tmp"
  else
    rsvg-convert "$1" -o "$tmp"
  fi
  mv "$tmp" "$2"
  echo "$2"
}

for svg in resources/pictures/src/*.svg; do
  render "$svg" "resources/pictures/$(basename "$svg" .svg).png"
done

for svg in resources/data-pictures/*.svg; do
  render "$svg" "data/$(basename "$svg" .svg).png"
done

for size in 48 64 128 256; do
  render packaging/icons/gladwick.svg "packaging/icons/$size/gladwick.png" "$size"
done
