#!/usr/bin/env bash
# Installs what is missing, then configures and builds Zuvola into build/dist (or $ZUVOLA_BUILD_DIR/dist).
# With no argument everything is built, the tests and benchmarks too; an argument names the one target to build
# (scripts/run.sh builds "dist", the program folder alone).
#   ZUVOLA_BUILD_DIR   build folder (default: build)
#   ZUVOLA_SANITIZE    ON to build with address and undefined-behaviour sanitizers
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZUVOLA_BUILD_DIR:-$root/build}

"$root/scripts/install-packages.sh"

generator=()
command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
cmake -S "$root" -B "$build" "${generator[@]}" \
  -DCMAKE_BUILD_TYPE="${ZUVOLA_BUILD_TYPE:-RelWithDebInfo}" \
  -DZUVOLA_SANITIZE="${ZUVOLA_SANITIZE:-OFF}"
target=()
[[ $# -eq 0 ]] || target=(--target "$1")
cmake --build "$build" "${target[@]}" --parallel "$(nproc)"
