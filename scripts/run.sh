#!/usr/bin/env bash
# Sets up and builds Zuvola's program folder (the programs, the kit and their data, not the tests), then starts it
# from there.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZUVOLA_BUILD_DIR:-$root/build}
"$root/scripts/setup.sh" dist
cd "$build/dist"
exec ./Zuvola "$@"
