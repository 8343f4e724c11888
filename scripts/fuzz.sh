#!/usr/bin/env bash
# Builds the libFuzzer targets under fuzz/ with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs each for a fixed number of inputs from
# a fixed random seed on a fresh copy of its seeds, so that one commit gives
# the same result however loaded the machine is. Fails when a target finds a
# fault; the input is written outside the clone and printed in base64.
#
#   bash scripts/fuzz.sh              the CI run
#   bash scripts/fuzz.sh coverage     replays the saved inputs through a
#                                     coverage build and prints llvm-cov's table
#
#   FUZZ_SEED        libFuzzer's -seed (default 1)
#   FUZZ_RUNS_SCALE  multiplies every target's number of runs (default 1)
#   FUZZ_ARTIFACTS   where crash inputs go (default $TMPDIR/votracking-fuzz-artifacts)
#   BUILD_DIR        build folder (default build-fuzz; the coverage build adds -cov)
set -euo pipefail
cd "$(dirname "$0")/.."

MODE="${1:-run}"
if [ "$MODE" != "run" ] && [ "$MODE" != "coverage" ]; then
  echo "fuzz: unknown mode '$MODE' (expected run or coverage)" >&2
  exit 2
fi
FUZZ_SEED="${FUZZ_SEED:-1}"
FUZZ_RUNS_SCALE="${FUZZ_RUNS_SCALE:-1}"
BUILD_DIR="${BUILD_DIR:-build-fuzz}"
FUZZ_ARTIFACTS="${FUZZ_ARTIFACTS:-${TMPDIR:-/tmp}/votracking-fuzz-artifacts}"
for number in "$FUZZ_SEED" "$FUZZ_RUNS_SCALE"; do
  if ! [[ "$number" =~ ^[0-9]+$ ]] || [ "$number" -eq 0 ]; then
    echo "fuzz: FUZZ_SEED and FUZZ_RUNS_SCALE must be positive integers, got '$number'" >&2
    exit 2
  fi
done

CLANGXX="$(command -v clang++-14 || command -v clang++ || true)"
CLANG="$(command -v clang-14 || command -v clang || true)"
if [ -z "$CLANGXX" ] || [ -z "$CLANG" ]; then
  # Without clang nothing is fuzzed, which must not read as a clean run.
  echo "fuzz: clang not found, so nothing was fuzzed; install clang-14 and libclang-rt-14-dev (scripts/install-deps.sh does)" >&2
  exit 1
fi
TARGETS=(control_file_fuzzer frame_sequence_fuzzer tracker_fuzzer)

build() {
  local dir="$1"
  shift
  cmake -S . -B "$dir" -DCMAKE_C_COMPILER="$CLANG" -DCMAKE_CXX_COMPILER="$CLANGXX" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVOTRACKING_BUILD_FUZZ=ON \
    -DVOTRACKING_BUILD_TESTS=OFF -DVOTRACKING_BUILD_TOOLS=OFF -DVOTRACKING_BUILD_BENCH=OFF --no-warn-unused-cli \
    "$@" >/dev/null
  # Only the fuzz targets: they link the library's objects directly.
  cmake --build "$dir" -j"$(nproc)" --target "${TARGETS[@]}"
}

# The saved inputs of a target: its seeds, and the inputs it once failed on.
saved_inputs() {
  local target="$1"
  echo "fuzz/corpus/$target"
  if [ -d "fuzz/regressions/$target" ]; then
    echo "fuzz/regressions/$target"
  fi
}

report_crash() {
  local target="$1" log="$2"
  # The sanitizer's or the harness's report, without the shadow-byte legend.
  if grep -qE "^==[0-9]+==ERROR|fault: " "$log"; then
    sed -n -E '/^==[0-9]+==ERROR|fault: /,/^SUMMARY|^==[0-9]+==ABORTING/p' "$log" | head -n 80
  else
    tail -n 60 "$log"
  fi
  local input
  for input in "$FUZZ_ARTIFACTS/$target"-*; do
    [ -f "$input" ] || continue
    echo "fuzz: $target failed on $input ($(stat -c %s "$input") bytes); to replay it:" >&2
    echo "  echo '$(base64 -w 0 "$input")' | base64 -d > input && $BUILD_DIR/fuzz/${target}_fuzzer input" >&2
  done
  echo "fuzz: $target found a fault; once fixed, add the input to fuzz/regressions/$target/" >&2
}

run_target() {
  local target="$1" runs="$2"
  shift 2
  runs=$((runs * FUZZ_RUNS_SCALE))
  # A fresh working corpus every time: what was found on an earlier run must not change this one.
  local corpus="$BUILD_DIR/corpus/$target"
  local log="$BUILD_DIR/$target.log"
  rm -rf "$corpus"
  mkdir -p "$corpus" "$FUZZ_ARTIFACTS" "$BUILD_DIR/tmp"
  rm -f "$FUZZ_ARTIFACTS/$target"-*
  local seeds
  mapfile -t seeds < <(saved_inputs "$target")
  echo "fuzz: $target, $runs inputs from seed $FUZZ_SEED"
  # Repeatable: the fuzzer learns from compared values, and some are addresses
  # (so no address randomisation) or the scratch folder's name (so a fixed one);
  # it would reread its corpus folder every second (so -reload=0).
  # One inference thread, as the targets run side by side. The timeout only
  # catches a hang: the inputs' own caps keep every one far below it.
  if ! TMPDIR="$BUILD_DIR/tmp" VOTRACKING_FUZZ_SCRATCH="$PWD/$BUILD_DIR/tmp/$target" OPENCV_FOR_THREADS_NUM=1 \
      setarch "$(uname -m)" -R "$BUILD_DIR/fuzz/${target}_fuzzer" -seed="$FUZZ_SEED" -runs="$runs" -reload=0 \
      -timeout=120 -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$FUZZ_ARTIFACTS/$target-" "$@" \
      "$corpus" "${seeds[@]}" >"$log" 2>&1; then
    report_crash "$target" "$log"
    return 1
  fi
  grep -E "^#[0-9]+[[:space:]]+DONE" "$log" | tail -n 1 | sed "s/^/fuzz: $target /"
  grep -E "^stat::(number_of_executed_units|average_exec_per_sec|new_units_added|peak_rss_mb)" "$log" |
    sed "s/^/fuzz: $target /"
}

# Every saved input of every target once through a build with clang's source
# coverage, then the table of the files named in fuzz/README.md.
coverage() {
  local dir="$BUILD_DIR-cov"
  local flags="-fprofile-instr-generate -fcoverage-mapping"
  # Absolute source paths in the coverage mapping, so the files below are found whatever ccache rewrites.
  CCACHE_BASEDIR= build "$dir" -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags"
  local profiles="$dir/profiles"
  rm -rf "$profiles"
  mkdir -p "$profiles" "$dir/tmp"
  local target input
  local objects=() failed=()
  for target in "${TARGETS[@]}"; do
    local name="${target%_fuzzer}"
    # One process per input, so an input that crashes costs only its own profile.
    while IFS= read -r input; do
      if ! LLVM_PROFILE_FILE="$profiles/$name-%p.profraw" TMPDIR="$dir/tmp" timeout -k 5 60 \
          "$dir/fuzz/$target" -runs=0 "$input" >"$dir/last.log" 2>&1; then
        failed+=("$input")
      fi
    done < <(find $(saved_inputs "$name") -type f | sort)
    objects+=(-object "$dir/fuzz/$target")
  done
  local llvm_bin
  llvm_bin="$(dirname "$(readlink -f "$CLANGXX")")"
  "$llvm_bin/llvm-profdata" merge -sparse "$profiles"/*.profraw -o "$dir/fuzz.profdata"
  local files=("$PWD"/src/kcf/tracker/vo_tracker_aiv.cpp "$PWD"/src/ai/ai_vo_tracker.cpp "$PWD"/src/ai/ai_post_process.cpp
    "$PWD"/src/ai/ai_pre_process.cpp "$PWD"/src/utils/kalman_filter.cpp "$PWD"/src/utils/kalman_filter_tracker.cpp)
  "$llvm_bin/llvm-cov" report "${objects[@]:1}" -instr-profile="$dir/fuzz.profdata" "${files[@]}"
  "$llvm_bin/llvm-cov" report -show-functions "${objects[@]:1}" -instr-profile="$dir/fuzz.profdata" "${files[@]}"
  if [ "${#failed[@]}" -gt 0 ]; then
    echo "fuzz: these saved inputs fail, and their coverage is missing from the table: ${failed[*]}" >&2
    return 1
  fi
}

if [ "$MODE" = "coverage" ]; then
  coverage
  exit 0
fi

build "$BUILD_DIR" -DVOTRACKING_SANITIZE=ON
# The targets run side by side, each on one core, for about three minutes
# (the neural trackers' model loads set the pace of the last two); each is
# repeatable on its own, and its report is printed once all have finished.
declare -A RUNS=([control_file]=20000 [frame_sequence]=3000 [tracker]=1200)
declare -A OPTIONS=([control_file]="-max_len=2048 -dict=fuzz/control_file.dict"
  [frame_sequence]="-max_len=16384 -len_control=0" [tracker]="-max_len=1024")
NAMES=(control_file frame_sequence tracker)
declare -A PIDS
for name in "${NAMES[@]}"; do
  # shellcheck disable=SC2086 # the options are words
  run_target "$name" "${RUNS[$name]}" ${OPTIONS[$name]} >"$BUILD_DIR/$name.report" 2>&1 &
  PIDS[$name]=$!
done
status=0
for name in "${NAMES[@]}"; do
  wait "${PIDS[$name]}" || status=1
  cat "$BUILD_DIR/$name.report"
done
exit "$status"
