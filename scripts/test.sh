#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite twice: a normal build, then one with the address and
# undefined-behaviour sanitizers. Set ZUVOLA_SKIP_SANITIZE=1 to run only the first. A third pass builds only the
# tests of the modules that run threads (kit, tasks, jobs, updater) with the thread sanitizer and runs them; set
# ZUVOLA_SKIP_TSAN=1 to leave it out.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

run_suite() {
  local build=$1 sanitize=$2
  ZUVOLA_BUILD_DIR=$build ZUVOLA_SANITIZE=$sanitize ZUVOLA_BUILD_TYPE=RelWithDebInfo "$root/scripts/setup.sh"
  (cd "$build" && ctest --output-on-failure --parallel "$(nproc)" --timeout 600)
}

run_suite "${ZUVOLA_BUILD_DIR:-$root/build}" OFF
if [[ "${ZUVOLA_SKIP_SANITIZE:-0}" != 1 ]]; then
  # Leaks in Qt's and the system libraries' one-time allocations are not ours to chase; the rest of ASan stays on.
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
  run_suite "$root/build-sanitize" ON
fi

if [[ "${ZUVOLA_SKIP_TSAN:-0}" != 1 ]]; then
  # The thread sanitizer cannot share a build with the address sanitizer, so it has a folder of its own, and only
  # the threaded tests and what they need are built there. Any report fails the test that made it (exit code 66).
  tsan_build=$root/build-tsan
  generator=()
  command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
  cmake -S "$root" -B "$tsan_build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZUVOLA_TSAN=ON \
    -DZUVOLA_BUILD_BENCH=OFF
  cmake --build "$tsan_build" --target threaded_tests --parallel "$(nproc)"
  export TSAN_OPTIONS="suppressions=$root/scripts/tsan-suppressions.txt second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
  # Address-space randomisation is turned off for the tests: with the large randomisation of recent kernels the
  # sanitizer's fixed memory layout may not fit, and it then stops before the test starts.
  (cd "$tsan_build" && setarch "$(uname -m)" -R \
     ctest --output-on-failure --parallel "$(nproc)" --timeout 600 --label-regex '^threaded$')
fi
