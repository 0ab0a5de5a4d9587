#!/usr/bin/env bash
# Runs one pass of the test suite several rounds in a row while busy loops keep every core loaded twice over, as
# other work does on a user's or a CI machine, and prints the tests that failed in each round and a summary. A
# suite whose tests wait for what they mean, never for a time, passes every round.
#   -p plain|address|thread   the pass, with the build folder that scripts/test.sh makes for it: build (or
#                             $ZUVOLA_BUILD_DIR), build-sanitize, build-tsan; built first, as test.sh builds it, when
#                             it is not there yet (an existing build is used as it is)
#   -n rounds                 how many rounds (default 5)
#   -R regex, -E regex        only the tests whose names match, or all but those (passed on to ctest)
#   -j jobs                   tests run side by side (default: the number of cores, as in test.sh)
#   -l factor                 busy loops per core (default 2; 0 runs without the load)
# Anything after "--" goes to ctest as it is. The exit code is 0 only when every round passed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

usage() {
  sed -n '2,12s/^# \{0,1\}//p' "$0" >&2
  exit 2
}

pass=plain
rounds=5
jobs=$(nproc)
load_factor=2
filters=()
while getopts "p:n:R:E:j:l:h" option; do
  case $option in
    p) pass=$OPTARG ;;
    n) rounds=$OPTARG ;;
    R) filters+=(-R "$OPTARG") ;;
    E) filters+=(-E "$OPTARG") ;;
    j) jobs=$OPTARG ;;
    l) load_factor=$OPTARG ;;
    *) usage ;;
  esac
done
shift $((OPTIND - 1))
[[ "${1:-}" == "--" ]] && shift
extra=("$@")
[[ "$rounds" =~ ^[1-9][0-9]*$ && "$jobs" =~ ^[1-9][0-9]*$ && "$load_factor" =~ ^[0-9]+$ ]] || usage

# The pass's build folder and ctest's command, as scripts/test.sh sets them up.
runner=()
label=()
case $pass in
  plain)
    build=${ZUVOLA_BUILD_DIR:-$root/build}
    if [[ ! -f "$build/CTestTestfile.cmake" ]]; then
      ZUVOLA_BUILD_DIR=$build ZUVOLA_SANITIZE=OFF ZUVOLA_BUILD_TYPE=RelWithDebInfo "$root/scripts/setup.sh"
    fi
    ;;
  address)
    build=$root/build-sanitize
    if [[ ! -f "$build/CTestTestfile.cmake" ]]; then
      ZUVOLA_BUILD_DIR=$build ZUVOLA_SANITIZE=ON ZUVOLA_BUILD_TYPE=RelWithDebInfo "$root/scripts/setup.sh"
    fi
    export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
    export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
    ;;
  thread)
    build=$root/build-tsan
    if [[ ! -f "$build/CTestTestfile.cmake" ]]; then
      generator=()
      command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
      cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZUVOLA_TSAN=ON \
        -DZUVOLA_BUILD_BENCH=OFF
      cmake --build "$build" --target threaded_tests --parallel "$(nproc)"
    fi
    export TSAN_OPTIONS="suppressions=$root/scripts/tsan-suppressions.txt second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
    runner=(setarch "$(uname -m)" -R)
    label=(--label-regex '^threaded$')
    ;;
  *) usage ;;
esac

# The load: plain busy loops, each a child of this script, ended with it however it ends.
load=()
end_load() {
  local pid
  for pid in "${load[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${load[@]}"; do wait "$pid" 2>/dev/null || true; done
  load=()
}
trap end_load EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
for ((i = 0; i < load_factor * $(nproc); ++i)); do
  (while :; do :; done) &
  load+=($!)
done
echo "stress: the $pass pass in $build, $rounds round(s), ${#load[@]} busy loop(s) beside it: ${load[*]}"

logs=$build/stress-logs
mkdir -p "$logs"
failed_rounds=0
all_failures=()
for ((round = 1; round <= rounds; ++round)); do
  log=$logs/round-$round.log
  started=$SECONDS
  status=0
  (cd "$build" && "${runner[@]}" ctest --output-on-failure --parallel "$jobs" --timeout 600 "${label[@]}" \
     "${filters[@]}" "${extra[@]}") >"$log" 2>&1 || status=$?
  # ctest lists what failed after "The following tests FAILED:", one "<number> - <name> (<why>)" a line.
  mapfile -t failures < <(sed -n '/^The following tests FAILED:/,$s/^[[:space:]]*[0-9]\{1,\} - //p' "$log")
  summary=$(grep -E '^[0-9]+% tests passed' "$log" || echo "ctest ended with $status (see the log)")
  echo "round $round/$rounds: $summary, $((SECONDS - started)) s, log $log"
  if ((status != 0)); then
    failed_rounds=$((failed_rounds + 1))
    for failure in "${failures[@]}"; do echo "  failed: $failure"; done
    ((${#failures[@]} > 0)) || failures=("(no test named: ctest ended with $status)")
    all_failures+=("${failures[@]}")
  fi
done

echo "stress summary: the $pass pass, $((rounds - failed_rounds)) of $rounds round(s) green"
if ((${#all_failures[@]} > 0)); then
  echo "failed tests (rounds: test):"
  printf '%s\n' "${all_failures[@]}" | sort | uniq -c | while read -r count name; do echo "  $count: $name"; done
fi
((failed_rounds == 0))
