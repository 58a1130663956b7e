#!/usr/bin/env bash
# Builds the polyphonic edition and the command-line host, and renders every
# factory sound playing the demo chords (scripts/demo/chords.mid) through its
# LV2 bundle: NAME.wav and its picture NAME.png (spaces in NAME as '_'), and
# a line per sound with its loudness and true peak.
# Usage: scripts/render-sounds.sh [FOLDER]   (default: build/sounds)
set -u
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/scripts/common.sh"
build=${BUILD_DIR:-$top/build}
folder=${1:-$build/sounds}

"$top/scripts/install-deps.sh" "${BUILD_PACKAGES[@]}" || fail "missing build packages"
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DORVEK_BUILD_TESTS=OFF -DORVEK_BUILD_BENCHMARKS=OFF \
  >/dev/null || fail "configuring the build failed"
cmake --build "$build" -j"$(nproc)" --target orvek-render Morvandel_42qx_Poly_lv2 || fail "building failed"
mkdir -p "$folder" || fail "cannot make the folder $folder"

render=("$build/host/orvek-render" --lv2 urn:orvek:Morvandel_42qx_Poly)
# The names, as --list shows them under "presets:".
mapfile -t sounds < <("${render[@]}" --list | sed -n '/^presets:/,$p' | sed -n 's/^       //p')
[ "${#sounds[@]}" -gt 0 ] || fail "the polyphonic edition lists no factory sounds"
for sound in "${sounds[@]}"; do
  file="$folder/${sound// /_}"
  summary=$("${render[@]}" --preset "$sound" --midi "$top/scripts/demo/chords.mid" --json --quiet \
    --plot "$file.png" "$file.wav") || fail "rendering \"$sound\" failed"
  lufs=$(sed -n 's/.*"integrated_lufs": *\([-0-9.]*\).*/\1/p' <<<"$summary")
  peak=$(sed -n 's/.*"true_peak_dbtp": *\([-0-9.]*\).*/\1/p' <<<"$summary")
  printf '%-20s %6.1f LUFS  %5.1f dBTP  %s.wav\n' "$sound" "$lufs" "$peak" "$file"
done
echo "${#sounds[@]} sounds rendered into $folder"
