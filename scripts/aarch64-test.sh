#!/usr/bin/env bash
# Cross-builds the library and the test suite for 64-bit ARM and runs the
# suite under qemu-user, so the NEON forms of the kernels are exercised on an
# x86-64 machine. Installs the cross compiler, the emulator and the arm64
# multiarch -dev packages it needs first. Extra arguments go to cmake.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

PACKAGES=(
  g++-aarch64-linux-gnu qemu-user-static
  libsafec-dev:arm64 libtinyxml2-dev:arm64 libgtest-dev:arm64 libgmock-dev:arm64
)

if ! dpkg --print-foreign-architectures | grep -qx arm64; then
  echo "Adding the arm64 architecture"
  if [ "$(id -u)" -ne 0 ]; then sudo dpkg --add-architecture arm64; else dpkg --add-architecture arm64; fi
fi
bash scripts/install-deps.sh "${PACKAGES[@]}"

BUILD_DIR="${BUILD_DIR:-build-aarch64}"
JOBS="${JOBS:-$(nproc)}"
# The inference stand-in needs OpenCV's DNN module for arm64, which this
# build does without.
cmake -S . -B "$BUILD_DIR" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/aarch64-linux-gnu.cmake" -DCMAKE_BUILD_TYPE=Release \
  -DVOTRACKING_BUILD_TESTS=ON -DVOTRACKING_BUILD_TOOLS=OFF -DVOTRACKING_BUILD_BENCH=OFF -DVOTRACKING_INFERENCE=none "$@"
cmake --build "$BUILD_DIR" -j"$JOBS"
ctest --test-dir "$BUILD_DIR" --output-on-failure --no-tests=error -j"$JOBS"
