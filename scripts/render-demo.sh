#!/usr/bin/env bash
# Builds the plug-in and renders a short demo to a WAV file.
# Usage: scripts/render-demo.sh [OUTPUT.wav]
set -u
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/scripts/common.sh"
output=${1:-$top/demo.wav}
build=${BUILD_DIR:-$top/build}

"$top/scripts/install-deps.sh" "${BUILD_PACKAGES[@]}" || fail "missing build packages"
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DORVEK_BUILD_TESTS=OFF >/dev/null \
  || fail "configuring the build failed"
cmake --build "$build" -j"$(nproc)" --target render_generator_demo || fail "building failed"
"$build/demo/render_generator_demo" "$output" || fail "rendering the demo failed"
echo "demo written to $output"
