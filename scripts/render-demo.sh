#!/usr/bin/env bash
# Builds both editions in both formats, the example effect and the
# command-line host, and renders a short demo through the VST module: a
# pattern of notes played by the "gate" and "freq" parameters, with
# controller 1 from a MIDI file, to a WAV file and its PNG picture beside it.
# Usage: scripts/render-demo.sh [OUTPUT.wav]
set -u
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/scripts/common.sh"
output=${1:-$top/demo.wav}
case "$output" in
  *.wav|*.WAV) picture=${output%.*}.png ;;
  *) fail "the demo is a WAV file: name it something.wav (got \"$output\")" ;;
esac
build=${BUILD_DIR:-$top/build}

"$top/scripts/install-deps.sh" "${BUILD_PACKAGES[@]}" || fail "missing build packages"
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DORVEK_BUILD_TESTS=OFF -DORVEK_BUILD_BENCHMARKS=OFF \
  >/dev/null || fail "configuring the build failed"
cmake --build "$build" -j"$(nproc)" || fail "building failed"

# Eight notes of 0.35 s, one every 0.5 s; each sets its frequency, then opens the gate.
notes=(220 330 262 392 220 294 440 330)
pattern=()
for i in "${!notes[@]}"; do
  on=$((i * 50))  # hundredths of a second
  off=$((on + 35))
  printf -v on_s '%d.%02d' $((on / 100)) $((on % 100))
  printf -v off_s '%d.%02d' $((off / 100)) $((off % 100))
  pattern+=(--at "$on_s" "freq=${notes[$i]}" --at "$on_s" gate=1 --at "$off_s" gate=0)
done

"$build/host/orvek-render" --module "$build/Morvandel_42qx.so" \
  --midi "$top/scripts/demo/controller1.mid" "${pattern[@]}" \
  --length 4 --tail 1 --plot "$picture" "$output" || fail "rendering the demo failed"
echo "demo written to $output, its picture to $picture"
