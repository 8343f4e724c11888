#!/usr/bin/env bash
# Installs what is needed, builds the library and votrack, and replays the
# built-in default clip with a touch on its target. Outputs go to ./votrack-out
# (or the folder given with --out); further arguments go to `votrack replay`.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
BUILD_DIR="${BUILD_DIR:-build}"
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release -DVOTRACKING_BUILD_TOOLS=ON
cmake --build "$BUILD_DIR" -j"$(nproc)" --target votrack
"$BUILD_DIR"/tools/votrack/votrack replay "$@"
