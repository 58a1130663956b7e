#!/usr/bin/env bash
# Reliability checks: the whole test suite built with AddressSanitizer and
# UndefinedBehaviorSanitizer, the concurrency tests built with
# ThreadSanitizer, the lane replicas of tan and tanh checked on every float,
# and every fuzz target (libFuzzer, clang) for a bounded time from its seed
# corpus. Any sanitizer report, test failure, replica mismatch or fuzz
# finding fails the run; it ends with one line per check and the wall time.
#
# Environment: FUZZ_SECONDS (per target, default 15), ASAN_BUILD_DIR,
# TSAN_BUILD_DIR, EXHAUSTIVE_BUILD_DIR, FUZZ_BUILD_DIR (default build-asan,
# build-tsan, the test build's BUILD_DIR or build-tests, build-fuzz in the
# tree). Reproduce a fuzz finding with: BUILD/fuzz/fuzz_TARGET ARTIFACT
set -u
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/scripts/common.sh"
asan_build=${ASAN_BUILD_DIR:-$top/build-asan}
tsan_build=${TSAN_BUILD_DIR:-$top/build-tsan}
fuzz_build=${FUZZ_BUILD_DIR:-$top/build-fuzz}
fuzz_seconds=${FUZZ_SECONDS:-15}
# As the test command: every core, up to four.
jobs=$(nproc); [ "$jobs" -gt 4 ] && jobs=4
started=$SECONDS

"$top/scripts/install-deps.sh" "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${RELIABILITY_PACKAGES[@]}" \
  || fail "missing packages"

results=()
failed=0
# A temporary directory inside build folder $1, for what the tests, the
# programs they run and the fuzz targets put there.
build_tmp() {
  mkdir -p "$1/tmp" && echo "$1/tmp"
}
record() {  # check name, status, detail
  if [ "$2" -eq 0 ]; then results+=("passed  $1  $3"); else results+=("FAILED  $1  $3"); failed=1; fi
}

# Lean trees: line tables only, -O1, no benchmarks.
configure() {  # build dir, extra cmake arguments...
  local dir=$1
  shift
  cmake -S "$top" -B "$dir" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
    -DORVEK_BUILD_BENCHMARKS=OFF "$@" >/dev/null
}

# ---- AddressSanitizer and UndefinedBehaviorSanitizer: every test ----
# The tests that load the plug-ins into other programs (the workstation,
# Qtractor's plug-in scanner, jalv, lv2file, GStreamer), which are not built with
# the sanitizers, and the exhaustive check of the compressor's quiet levels,
# which tests the C library over 10^9 floats and which the sanitizers only
# slow down, run in the normal test run.
supp=$asan_build/lsan.supp
mkdir -p "$asan_build"
cat >"$supp" <<'EOF'
# The picture of a render: fontconfig keeps its caches for the process.
leak:libfontconfig.so
# A plug-in window: cairo-xlib keeps about 3 KB of each X connection it has
# drawn on after the connection is closed (from the second one on).
leak:libcairo.so
EOF
echo "== AddressSanitizer + UndefinedBehaviorSanitizer: all tests"
if configure "$asan_build" -DORVEK_SANITIZE=address,undefined -DORVEK_BUILD_TESTS=ON \
   && cmake --build "$asan_build" -j"$jobs" >"$asan_build/build.log" 2>&1; then
  # The generator's other lane forms run the same memory accesses as the
  # machine's own, whose equivalence runs here; the normal build runs them all.
  ASAN_OPTIONS=detect_leaks=1:check_initialization_order=1:strict_init_order=1 \
  LSAN_OPTIONS=suppressions=$supp:print_suppressions=0 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  TMPDIR=$(build_tmp "$asan_build") \
    ctest --test-dir "$asan_build" -j"$jobs" \
      -E 'Workstation|QtractorScanner|JalvLists|Lv2File|GStreamer|CompressorQuietLevel.EveryQuieterLevel|OtherForms/GeneratorEquivalence' \
      --output-on-failure </dev/null \
    >"$asan_build/ctest.log" 2>&1
  status=$?
  grep -E 'tests passed|Total Test time' "$asan_build/ctest.log"
  [ $status -ne 0 ] && grep -E '\(Failed\)|\(Timeout\)|ERROR: |runtime error' "$asan_build/ctest.log" | head -n 40
  record "asan+ubsan tests" $status "$(grep -E 'tests passed' "$asan_build/ctest.log")"
else
  tail -n 30 "$asan_build/build.log"
  record "asan+ubsan tests" 1 "build failed (see $asan_build/build.log)"
fi

# ---- ThreadSanitizer: the concurrency tests ----
echo "== ThreadSanitizer: concurrency tests"
mkdir -p "$tsan_build"
if configure "$tsan_build" -DORVEK_SANITIZE=thread -DORVEK_BUILD_TESTS=ON \
   && cmake --build "$tsan_build" -j"$jobs" --target concurrency_tests >"$tsan_build/build.log" 2>&1; then
  TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 TMPDIR=$(build_tmp "$tsan_build") \
    ctest --test-dir "$tsan_build" -R 'Concurrent' --output-on-failure </dev/null >"$tsan_build/ctest.log" 2>&1
  status=$?
  grep -E 'tests passed|Total Test time' "$tsan_build/ctest.log"
  [ $status -ne 0 ] && grep -E -A20 'WARNING: ThreadSanitizer|\(Failed\)' "$tsan_build/ctest.log" | head -n 60
  record "tsan concurrency tests" $status "$(grep -E 'tests passed' "$tsan_build/ctest.log")"
else
  tail -n 30 "$tsan_build/build.log"
  record "tsan concurrency tests" 1 "build failed (see $tsan_build/build.log)"
fi

# ---- every float through the lane replicas of tan and tanh, on every core ----
echo "== lane replicas: every float"
exhaustive_build=${EXHAUSTIVE_BUILD_DIR:-${BUILD_DIR:-$top/build-tests}}
mkdir -p "$exhaustive_build"
if cmake -S "$top" -B "$exhaustive_build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVEK_BUILD_TESTS=ON >/dev/null \
   && cmake --build "$exhaustive_build" -j"$jobs" --target lane_math_exhaustive >"$exhaustive_build/exhaustive-build.log" 2>&1; then
  TMPDIR=$(build_tmp "$exhaustive_build") "$exhaustive_build/tests/lane_math_exhaustive" </dev/null >"$exhaustive_build/exhaustive.log" 2>&1
  status=$?
  grep -E '^\[ +(OK|FAILED) +\]|first at' "$exhaustive_build/exhaustive.log"
  record "lane replicas, every float" $status "$(grep -E 'tests? ran' "$exhaustive_build/exhaustive.log")"
else
  tail -n 30 "$exhaustive_build/exhaustive-build.log"
  record "lane replicas, every float" 1 "build failed (see $exhaustive_build/exhaustive-build.log)"
fi

# ---- fuzz targets, two at a time, each from a copy of its seeds ----
echo "== fuzz targets, ${fuzz_seconds} s each"
mkdir -p "$fuzz_build"
if configure "$fuzz_build" -DCMAKE_CXX_COMPILER=clang++ -DORVEK_SANITIZE=address,undefined \
     -DORVEK_BUILD_FUZZERS=ON -DORVEK_BUILD_TESTS=OFF \
   && cmake --build "$fuzz_build" -j"$jobs" --target fuzzers >"$fuzz_build/build.log" 2>&1; then
  runs=$fuzz_build/runs
  rm -rf "$runs"
  mkdir -p "$runs"
  fuzz_one() {  # target
    local target=$1 name=${1#fuzz_} run=$runs/${1#fuzz_}
    mkdir -p "$run/corpus"
    cp "$top/fuzz/corpus/$name"/* "$run/corpus/" 2>/dev/null
    (cd "$run" && TMPDIR=$(build_tmp "$fuzz_build") "$fuzz_build/fuzz/$target" -max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=2048 \
       -max_len=2048 -print_final_stats=1 -artifact_prefix="$run/" corpus </dev/null >"$run/log" 2>&1)
    echo $? >"$run/status"
  }
  targets=()
  for program in "$fuzz_build"/fuzz/fuzz_*; do [ -f "$program" ] && [ -x "$program" ] && targets+=("$(basename "$program")"); done
  running=0
  for target in "${targets[@]}"; do
    if [ $running -ge $jobs ]; then wait -n; running=$((running - 1)); fi
    fuzz_one "$target" &
    running=$((running + 1))
  done
  wait
  for target in "${targets[@]}"; do
    run=$runs/${target#fuzz_}
    status=$(cat "$run/status" 2>/dev/null || echo 1)
    executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$run/log")
    detail="${executions:-?} executions"
    if [ "$status" -ne 0 ]; then
      grep -E -A25 'ERROR: |runtime error|fuzz check failed' "$run/log" | head -n 40
      detail="$detail; reproduce: $fuzz_build/fuzz/$target $(ls "$run"/crash-* "$run"/leak-* "$run"/timeout-* "$run"/oom-* 2>/dev/null | head -n 1)"
    fi
    record "$target" "$status" "$detail"
  done
else
  tail -n 30 "$fuzz_build/build.log"
  record "fuzz targets" 1 "build failed (see $fuzz_build/build.log)"
fi

echo "== reliability checks"
printf '%s\n' "${results[@]}"
echo "wall time: $((SECONDS - started)) s"
[ $failed -eq 0 ] || fail "reliability checks failed"
echo "all reliability checks passed"
