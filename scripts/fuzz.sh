#!/usr/bin/env bash
# Builds the libFuzzer targets under fuzz/ with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs each for a bounded time on a working
# copy of its seed corpus. Fails when a target finds a fault; the input is
# left under $BUILD_DIR/artifacts and belongs in fuzz/regressions/<target>/.
#   FUZZ_SECONDS   time per target (default 60)
#   BUILD_DIR      build folder (default build-fuzz)
set -euo pipefail
cd "$(dirname "$0")/.."

FUZZ_SECONDS="${FUZZ_SECONDS:-60}"
BUILD_DIR="${BUILD_DIR:-build-fuzz}"
CLANGXX="$(command -v clang++-14 || command -v clang++ || true)"
CLANG="$(command -v clang-14 || command -v clang || true)"
if [ -z "$CLANGXX" ] || [ -z "$CLANG" ]; then
  # The targets are built only where clang is; CI installs it, so there its absence is a failure.
  echo "fuzz: clang not found; install clang-14 and libclang-rt-14-dev (scripts/install-deps.sh)" >&2
  [ "${CI:-}" = "true" ] && exit 1
  exit 0
fi

cmake -S . -B "$BUILD_DIR" -DCMAKE_C_COMPILER="$CLANG" -DCMAKE_CXX_COMPILER="$CLANGXX" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVOTRACKING_SANITIZE=ON -DVOTRACKING_BUILD_FUZZ=ON \
  -DVOTRACKING_BUILD_TESTS=OFF -DVOTRACKING_BUILD_TOOLS=OFF -DVOTRACKING_BUILD_BENCH=OFF >/dev/null
# Only the fuzz targets: they link the library's objects directly.
cmake --build "$BUILD_DIR" -j"$(nproc)" --target control_file_fuzzer frame_sequence_fuzzer tracker_fuzzer

run_target() {
  local target="$1"
  shift
  local corpus="$BUILD_DIR/corpus/$target"
  local artifacts="$BUILD_DIR/artifacts"
  local log="$BUILD_DIR/$target.log"
  mkdir -p "$corpus" "$artifacts" "$BUILD_DIR/tmp"
  # The inputs that once failed are seeds too, so the fuzz build replays them first.
  local seeds=("fuzz/corpus/$target")
  if [ -d "fuzz/regressions/$target" ]; then
    seeds+=("fuzz/regressions/$target")
  fi
  echo "fuzz: $target for ${FUZZ_SECONDS}s"
  if ! TMPDIR="$BUILD_DIR/tmp" "$BUILD_DIR/fuzz/${target}_fuzzer" -max_total_time="$FUZZ_SECONDS" -timeout=30 -print_final_stats=1 \
      -artifact_prefix="$artifacts/$target-" "$@" "$corpus" "${seeds[@]}" >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "fuzz: $target found a fault; the input is in $artifacts (add it to fuzz/regressions/$target/)" >&2
    return 1
  fi
  grep -E "^#[0-9]+[[:space:]]+DONE" "$log" | tail -n 1 | sed "s/^/fuzz: $target /"
  grep -E "^stat::(number_of_executed_units|new_units_added|peak_rss_mb)" "$log" | sed "s/^/fuzz: $target /"
}

status=0
run_target control_file -max_len=2048 -dict=fuzz/control_file.dict || status=1
run_target frame_sequence -max_len=4096 || status=1
run_target tracker -max_len=1024 || status=1
exit "$status"
