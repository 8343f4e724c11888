#!/usr/bin/env bash
# Cross-builds the library and the test suite for 64-bit ARM and runs the
# suite under qemu-user, so the NEON forms of the kernels are exercised on an
# x86-64 machine. Installs the cross compiler, the emulator and the arm64
# multiarch -dev packages it needs first. Extra arguments go to cmake.
#
# A green suite alone proves little here: a build that fell back to the plain
# kernels passes it, and skipped tests count as passed. So the step also fails
# unless the FFT, the feature and the correlation kernels report the NEON form, and unless the
# skipped tests are exactly those of the inference-service suites named
# below, which this build (without an inference service) cannot run.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

PACKAGES=(
  g++-aarch64-linux-gnu qemu-user-static
  libsafec-dev:arm64 libtinyxml2-dev:arm64 libgtest-dev:arm64 libgmock-dev:arm64
)

# Adds arm64 to dpkg's architectures (for the arm64 -dev packages) and
# installs the packages system-wide.
bash scripts/install-deps.sh --arch arm64 "${PACKAGES[@]}"

BUILD_DIR="${BUILD_DIR:-build-aarch64}"
JOBS="${JOBS:-$(nproc)}"
# The inference stand-in needs OpenCV's DNN module for arm64, which this
# build does without.
cmake -S . -B "$BUILD_DIR" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/aarch64-linux-gnu.cmake" -DCMAKE_BUILD_TYPE=Release \
  -DVOTRACKING_BUILD_TESTS=ON -DVOTRACKING_BUILD_TOOLS=OFF -DVOTRACKING_BUILD_BENCH=OFF -DVOTRACKING_INFERENCE=none "$@"
cmake --build "$BUILD_DIR" -j"$JOBS"

fail() {
  echo "aarch64-test: $*" >&2
  exit 1
}

# The forms the kernels run, as the build reports them under the emulator.
QEMU="$(sed -n 's/^VOTRACKING_QEMU_AARCH64:FILEPATH=//p' "$BUILD_DIR/CMakeCache.txt")"
[ -x "$QEMU" ] || fail "no qemu-user for aarch64 found (install qemu-user-static)"
forms="$("$QEMU" -L /usr/aarch64-linux-gnu "$BUILD_DIR/tests/votracking_kernel_forms")" ||
  fail "the kernel form report did not run under $QEMU"
echo "kernel forms:"
echo "$forms" | sed 's/^/  /'
for kernel in fft features correlation; do
  form="$(echo "$forms" | sed -n "s/^$kernel: //p")"
  [ "$form" = neon ] || fail "the $kernel kernels run the '${form:-unknown}' form, not neon"
done

# The suites that need an inference service: every test of theirs skips in
# this build, and no other test may.
INFERENCE_SUITES=(
  AiTkModelManagerTest AiTkModelManagerAltTest AiVoTrackerTest SaliencyTrackerServiceTest
  OdSmartZoomTrackingTest SaliencyTrackingTest ModelFilesTest SiameseTensorSizesTest
)
LOG="$BUILD_DIR/ctest.log"
ctest --test-dir "$BUILD_DIR" --output-on-failure --no-tests=error -j"$JOBS" | tee "$LOG"

suite_pattern="^($(
  IFS='|'
  echo "${INFERENCE_SUITES[*]}"
))\\."
all_tests="$(ctest --test-dir "$BUILD_DIR" -N | sed -n 's/^[[:space:]]*Test[[:space:]]*#[0-9]*: //p' |
  sed 's/[[:space:]]*# .*//')"
inference_tests="$(echo "$all_tests" | { grep -E "$suite_pattern" || true; })"
[ -n "$inference_tests" ] || fail "the suite has no test of the inference-service suites ${INFERENCE_SUITES[*]}"
# Those tests are this build's list of expected skips, compared with the run's
# as .ci/run compares the other builds' lists.
EXPECTED="$BUILD_DIR/expected-skips"
echo "$inference_tests" >"$EXPECTED"
bash scripts/check-skips.sh "$BUILD_DIR" "$EXPECTED"
echo "aarch64-test: neon forms; $(echo "$inference_tests" | grep -c .) inference-service tests skipped, as expected"
