#!/usr/bin/env bash
# Compares the ABI of libVoTracking.so (the six functions and the records they
# take, as the debug information describes them) with the baseline kept in
# abi/libVoTracking.abi, and fails on any change. After a change made on
# purpose, `scripts/abi-check.sh --update` writes the new baseline, to be
# committed with the change. Extra arguments go to cmake.
set -euo pipefail
cd "$(dirname "$0")/.."

update=0
if [ "${1:-}" = "--update" ]; then
  update=1
  shift
fi

bash scripts/install-deps.sh abigail-tools

BASELINE=abi/libVoTracking.abi
BUILD_DIR="${BUILD_DIR:-build-abi}"
JOBS="${JOBS:-$(nproc)}"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT

# The library never creates the host's accelerator context, so by default the
# compiler describes that class only where its virtual table is emitted, in
# the host, and the dump would record it declaration-only: a slot moved in its
# virtual table would go unseen. Full class descriptions everywhere pin it.
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS=-femit-class-debug-always \
  -DVOTRACKING_BUILD_TESTS=OFF -DVOTRACKING_BUILD_TOOLS=OFF -DVOTRACKING_BUILD_BENCH=OFF -DVOTRACKING_INFERENCE=none "$@"
cmake --build "$BUILD_DIR" -j"$JOBS" --target VoTracking

# Only what the exported functions reach, without source locations, build
# folders or the list of needed libraries; type ids are hashes, so the file
# changes only where the ABI does. The paths of the translation units are
# made relative to the source folder.
abidw --exported-interfaces-only --no-show-locs --no-comp-dir-path --no-corpus-path --no-elf-needed \
  --type-id-style hash --out-file "$WORK/current.abi" "$BUILD_DIR/libVoTracking.so"
sed -i "s|path='$PWD/|path='|" "$WORK/current.abi"

if [ "$update" -eq 1 ]; then
  mkdir -p "$(dirname "$BASELINE")"
  cp "$WORK/current.abi" "$BASELINE"
  echo "abi-check: wrote $BASELINE"
  exit 0
fi

[ -f "$BASELINE" ] || {
  echo "abi-check: no baseline $BASELINE; write it with scripts/abi-check.sh --update" >&2
  exit 1
}
status=0
abidiff "$BASELINE" "$WORK/current.abi" >"$WORK/report.txt" || status=$?
if [ "$status" -ne 0 ]; then
  cat "$WORK/report.txt" >&2
  echo "abi-check: the ABI of libVoTracking.so differs from $BASELINE (abidiff status $status)." >&2
  echo "abi-check: if the change is meant, run scripts/abi-check.sh --update and commit the baseline with it." >&2
  exit 1
fi
echo "abi-check: libVoTracking.so matches $BASELINE"
