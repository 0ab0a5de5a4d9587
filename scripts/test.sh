#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite twice: a normal build, then one with the address and
# undefined-behaviour sanitizers. Set ZUVOLA_SKIP_SANITIZE=1 to run only the first.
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
