#!/usr/bin/env bash
# Installs the Debian packages the build, the tests, the tools, the benchmarks
# and CI (.ci/run) need, or, given package names, those packages instead.
#
#   scripts/install-deps.sh                        everything
#   scripts/install-deps.sh PACKAGE...             those packages
#   scripts/install-deps.sh --arch arm64 PACKAGE... first adds arm64 to dpkg's architectures
#
# chromium-sandbox is Chromium's setuid sandbox: a user other than root needs
# it where unprivileged user namespaces are refused (a chroot, many containers).
#
# Root installs directly, any other user through sudo. A user without sudo is
# told the command to run as root, and the script fails.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config clang-format git
  libsafec-dev libtinyxml2-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libfftw3-dev libopencv-dev libopencv-contrib-dev opencv-doc opencv-data nlohmann-json3-dev
  libopencv-dnn-dev python3-onnx python3-numpy
  clang-14 libclang-rt-14-dev
  abigail-tools
  xvfb xdotool x11-apps netpbm
  chromium chromium-sandbox
  munge slurmctld slurmd slurm-client
)

arch=""
if [ "${1:-}" = "--arch" ]; then
  arch="${2:?install-deps: --arch needs an architecture name}"
  shift 2
fi
if [ "$#" -gt 0 ]; then
  PACKAGES=("$@")
fi

commands=()
if [ -n "$arch" ] && ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
  commands+=("dpkg --add-architecture $arch")
fi
missing=()
for package in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
if [ "${#missing[@]}" -gt 0 ]; then
  commands+=("apt-get update" "DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends ${missing[*]}")
fi
if [ "${#commands[@]}" -eq 0 ]; then
  exit 0
fi

# One shell command, so that root's password is asked for once.
script="${commands[0]}"
for command in "${commands[@]:1}"; do
  script="$script && $command"
done
what="${missing[*]}"
if [ -n "$arch" ] && [ "${commands[0]}" = "dpkg --add-architecture $arch" ]; then
  what="the $arch architecture${what:+, $what}"
fi
if [ "$(id -u)" -eq 0 ]; then
  echo "install-deps: installing as root: $what"
  sh -ec "$script"
elif command -v sudo >/dev/null; then
  echo "install-deps: installing through sudo as $(id -un): $what"
  sudo sh -ec "$script"
else
  {
    echo "install-deps: missing: $what"
    echo "install-deps: $(id -un) is not root and sudo is not installed, so nothing can be installed from here."
    echo "install-deps: run this (it asks for root's password), then run the command again:"
    echo "  su -c '$script'"
  } >&2
  exit 1
fi
