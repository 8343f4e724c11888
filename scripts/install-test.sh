#!/usr/bin/env bash
# Follows the README's "Installing" section word for word: every indented
# command line there runs as it is written, in order, with a temporary folder
# in place of /opt/votracking. They build and install the package and build and
# run the C and C++ host programs through pkg-config and through
# find_package(VoTracking). Then checks what the section promises: the layout,
# the libraries libVoTracking.so needs, the one exported target, that each
# program loads the package's library, that installing again keeps an edited
# control file, that an installation without a device folder of its own stays
# under its prefix, and that the public header compiles as C11 as well.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

fail() {
  echo "install-test: $*" >&2
  exit 1
}

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
README_PREFIX=/opt/votracking
PREFIX="$WORK/opt"

# The commands of the section: its indented lines outside fenced blocks.
awk '
  /^## / { inside = ($0 == "## Installing") }
  /^```/ { fenced = !fenced; next }
  inside && !fenced && /^    [^ ]/ { sub(/^    /, ""); print }
' README.md >"$WORK/readme-commands"
[ -s "$WORK/readme-commands" ] || fail "the README's Installing section has no commands"
grep -q "$README_PREFIX" "$WORK/readme-commands" || fail "the README's commands do not install into $README_PREFIX"
sed "s|$README_PREFIX|$PREFIX|g" "$WORK/readme-commands" >"$WORK/readme-commands.sh"

# The section starts from a tree without its build folder, as on a fresh
# machine; one left by an earlier run would keep that run's package paths.
rm -rf build-package

echo "== the README's commands"
# A shell of their own, which stops at the first command that fails.
bash -euxo pipefail "$WORK/readme-commands.sh" || fail "a command of the README's Installing section failed"

LIBDIR="$PREFIX/lib"
ETC_DIR="$PREFIX/etc"
for path in "$LIBDIR/libVoTracking.so" "$LIBDIR/libVoTracking.so.2" "$LIBDIR/libVoTracking.so.2.0.0" \
  "$PREFIX/include/vo_tracking.h" "$LIBDIR/pkgconfig/VoTracking.pc" "$LIBDIR/cmake/VoTracking/VoTrackingConfig.cmake" \
  "$LIBDIR/cmake/VoTracking/VoTrackingConfigVersion.cmake" "$ETC_DIR/VoTrackingConfig.xml"; do
  [ -e "$path" ] || fail "missing from the package: ${path#"$PREFIX"/}"
done
cmp -s "$ETC_DIR/VoTrackingConfig.xml" etc/VoTrackingConfig.xml || fail "the installed control file is not the default one"

# The libraries libVoTracking.so may need, as the README lists them; the
# inference service library comes with the package under a versioned soname.
ALLOWED=(libtinyxml2.so.9 libsafec.so.3 libstdc++.so.6 libm.so.6 libgcc_s.so.1 libc.so.6)
for name in "${ALLOWED[@]}" libvotracking_inference.so.1; do
  grep -q "$name" README.md || fail "README does not list $name"
done
needed="$(readelf -d "$LIBDIR/libVoTracking.so" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')"
for name in $needed; do
  case " ${ALLOWED[*]} " in
    *" $name "*) ;;
    *)
      case "$name" in
        libvotracking_inference.so.[0-9]*) [ -e "$LIBDIR/$name" ] || fail "$name is needed but not installed" ;;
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

# A host links one target; the inference service is the library's own affair.
targets="$(sed -n 's/^add_library(\([^ ]*\) .*/\1/p' "$LIBDIR/cmake/VoTracking/VoTrackingTargets.cmake")"
[ "$targets" = "VoTracking::VoTracking" ] || fail "the CMake package exports '$(echo $targets)', not VoTracking::VoTracking alone"

# Each program the section built loads the package's library.
for program in build-package/host_c build-package/host_cpp build-package/host/host_program_c \
  build-package/host/host_program; do
  [ -x "$program" ] || fail "the README's commands built no $program"
  loaded="$(ldd "$program" | awk '$1 == "libVoTracking.so.2" { print $3 }')"
  [ -n "$loaded" ] && [ "$(realpath "$loaded")" = "$(realpath "$LIBDIR/libVoTracking.so.2")" ] ||
    fail "$program does not load the package's libVoTracking.so.2 (loads '${loaded}')"
done

echo "== installing again over an edited control file"
echo '<VoTrackingConfig><AlgoControl><item name="algoEnable" value="0"/></AlgoControl></VoTrackingConfig>' \
  >"$ETC_DIR/VoTrackingConfig.xml"
cp "$ETC_DIR/VoTrackingConfig.xml" "$WORK/edited.xml"
cmake --install build-package --prefix "$PREFIX" >/dev/null
cmp -s "$ETC_DIR/VoTrackingConfig.xml" "$WORK/edited.xml" || fail "installing again overwrote the device's control file"

echo "== without VOTRACKING_ETC_DIR everything stays under the prefix"
# The device's own folder is left to the device image: an installation
# without a folder of its own lays it out under the prefix. DESTDIR catches
# whatever would go outside it.
cmake -S . -B build-package -DVOTRACKING_ETC_DIR= >/dev/null
cmake --build build-package -j"$(nproc)" >/dev/null
DESTDIR="$WORK/stage" cmake --install build-package --prefix "$WORK/default" >/dev/null
outside="$(cd "$WORK/stage" && find . -type f | sed 's|^\.||' | grep -v "^$WORK/default/" || true)"
[ -z "$outside" ] || fail "an installation without VOTRACKING_ETC_DIR wrote outside its prefix: $(echo $outside)"
for name in VoTrackingConfig.xml SiamDW_127.om SiamDW_198.om fear_aipp.omc; do
  [ -f "$WORK/stage$WORK/default/etc/camera/VoTracking/$name" ] || fail "no etc/camera/VoTracking/$name under the prefix"
done

echo "== the public header as C11"
printf '#include "vo_tracking.h"\nint main(void) { TKParamIn in = {0}; return in.width; }\n' >"$WORK/c11.c"
cc -std=c11 -Wall -Wextra -Werror -I"$PREFIX/include" -c "$WORK/c11.c" -o "$WORK/c11.o" ||
  fail "the public header does not compile as C11"
echo "install-test: the README's commands, 4 host programs and the package checks passed"
