#!/usr/bin/env bash
# Sets up and builds Zuvola, then starts it from its program folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZUVOLA_BUILD_DIR:-$root/build}
"$root/scripts/setup.sh"
cd "$build/dist"
exec ./Zuvola "$@"
