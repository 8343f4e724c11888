#!/usr/bin/env bash
# Installs what is needed, builds the library, tools, tests and benchmarks, and runs the tests.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
BUILD_DIR="${BUILD_DIR:-build}"
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release -DVOTRACKING_BUILD_TESTS=ON -DVOTRACKING_BUILD_TOOLS=ON \
  -DVOTRACKING_BUILD_BENCH=ON "$@"
cmake --build "$BUILD_DIR" -j"$(nproc)"
# The output is kept for .ci/run, which checks the tests that skipped (scripts/check-skips.sh).
ctest --test-dir "$BUILD_DIR" --output-on-failure --no-tests=error -j"$(nproc)" 2>&1 | tee "$BUILD_DIR/ctest.log"
