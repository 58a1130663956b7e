#!/usr/bin/env bash
# Builds everything and runs every test, then the reliability checks.
set -u
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/scripts/common.sh"
build=${BUILD_DIR:-$top/build-tests}
jobs=$(nproc); [ "$jobs" -gt 4 ] && jobs=4

"$top/scripts/install-deps.sh" "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" || fail "missing packages"
# Optional: without the workstation its test is skipped, with a message.
"$top/scripts/install-deps.sh" "${WORKSTATION_PACKAGES[@]}" \
  || echo "note: ${WORKSTATION_PACKAGES[*]} is not installed; the workstation test will be skipped" >&2
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVEK_BUILD_TESTS=ON >/dev/null \
  || fail "configuring the build failed"
cmake --build "$build" -j"$jobs" || fail "building failed"
# Whatever the tests and the programs they run put in the temporary
# directory stays inside the build folder.
mkdir -p "$build/tmp"
TMPDIR="$build/tmp" ctest --test-dir "$build" --output-on-failure -j"$jobs" </dev/null || fail "some tests failed"
# The same tests under the sanitizers, the concurrency tests under
# ThreadSanitizer, and every fuzz target for a bounded time.
bash "$top/scripts/run-reliability-checks.sh" </dev/null || fail "the reliability checks failed"
echo "all tests passed"
