#!/usr/bin/env bash
# Installs the package into a temporary prefix, checks its layout and the
# libraries libVoTracking.so needs, and builds and runs a small host program
# against it twice: through pkg-config and through find_package(VoTracking).
# Extra arguments go to the cmake configuring the package.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

BUILD_DIR="$(realpath -m "${BUILD_DIR:-build-install}")"
JOBS="${JOBS:-$(nproc)}"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
PREFIX="$WORK/prefix"
ETC_DIR="$BUILD_DIR/host-etc"

fail() {
  echo "install-test: $*" >&2
  exit 1
}

# Fails unless the program loads libVoTracking.so.2 from the package.
check_loads_package() {
  local loaded
  loaded="$(ldd "$1" | awk '$1 == "libVoTracking.so.2" { print $3 }')"
  [ -n "$loaded" ] && [ "$(realpath "$loaded")" = "$(realpath "$LIBDIR/libVoTracking.so.2")" ] ||
    fail "$2 does not load the package's libVoTracking.so.2 (loads '${loaded}')"
}

cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release -DVOTRACKING_BUILD_TESTS=OFF -DVOTRACKING_BUILD_TOOLS=OFF \
  -DVOTRACKING_BUILD_BENCH=OFF -DVOTRACKING_ETC_DIR="$ETC_DIR" "$@"
cmake --build "$BUILD_DIR" -j"$JOBS"
cmake --install "$BUILD_DIR" --prefix "$PREFIX"

LIBDIR="$(dirname "$(find "$PREFIX" -name VoTracking.pc -path '*/pkgconfig/*' | head -n 1)")/.."
LIBDIR="$(realpath "$LIBDIR")"
for path in "$LIBDIR/libVoTracking.so" "$LIBDIR/libVoTracking.so.2" "$PREFIX/include/vo_tracking.h" \
  "$LIBDIR/pkgconfig/VoTracking.pc" "$LIBDIR/cmake/VoTracking/VoTrackingConfig.cmake" \
  "$LIBDIR/cmake/VoTracking/VoTrackingConfigVersion.cmake"; do
  [ -e "$path" ] || fail "missing from the package: ${path#"$PREFIX"/}"
done

# The libraries libVoTracking.so may need, as the README lists them; a host
# build's inference stand-in, when there is one, comes with the package.
ALLOWED=(libtinyxml2.so.9 libsafec.so.3 libstdc++.so.6 libm.so.6 libgcc_s.so.1 libc.so.6)
for name in "${ALLOWED[@]}"; do
  grep -q "$name" README.md || fail "README does not list $name"
done
needed="$(readelf -d "$LIBDIR/libVoTracking.so" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')"
for name in $needed; do
  case " ${ALLOWED[*]} " in
    *" $name "*) ;;
    *)
      case "$name" in
        libvotracking_inference.so*) [ -e "$LIBDIR/$name" ] || fail "$name is needed but not installed" ;;
        *) fail "libVoTracking.so needs $name, which the README does not list" ;;
      esac
      ;;
  esac
done
if ldd "$LIBDIR/libVoTracking.so" | grep -q "not found"; then
  ldd "$LIBDIR/libVoTracking.so" >&2
  fail "libVoTracking.so has unresolved libraries"
fi
echo "libVoTracking.so needs: $(echo $needed)"

mkdir -p "$ETC_DIR"
cat >"$ETC_DIR/VoTrackingConfig.xml" <<'XML'
<VoTrackingConfig>
  <AlgoControl>
    <item name="algoEnable" value="1"/>
    <item name="touchTracking" value="1"/>
  </AlgoControl>
</VoTrackingConfig>
XML

echo "== host program through pkg-config"
export PKG_CONFIG_PATH="$LIBDIR/pkgconfig"
# shellcheck disable=SC2046
g++ -std=c++17 -Wall -Wextra -Werror tests/install/host_program.cpp -o "$WORK/host-pkgconfig" \
  $(pkg-config --cflags --libs VoTracking) -Wl,-rpath,"$(pkg-config --variable=libdir VoTracking)"
check_loads_package "$WORK/host-pkgconfig" "the pkg-config build"
"$WORK/host-pkgconfig"

echo "== host program through find_package(VoTracking)"
cmake -S tests/install -B "$WORK/host-cmake" -DCMAKE_PREFIX_PATH="$PREFIX"
cmake --build "$WORK/host-cmake"
check_loads_package "$WORK/host-cmake/host_program" "the CMake build"
"$WORK/host-cmake/host_program"
echo "install-test: 2 passed, 0 failed"
