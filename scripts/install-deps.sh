#!/usr/bin/env bash
# Installs the Debian packages the build, the tests, the tools and the benchmarks need,
# or, given package names, those packages instead.
set -euo pipefail

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi

PACKAGES=(
  build-essential cmake pkg-config clang-format
  libsafec-dev libtinyxml2-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libfftw3-dev libopencv-dev libopencv-contrib-dev opencv-doc opencv-data nlohmann-json3-dev
  libopencv-dnn-dev python3-onnx python3-numpy
  clang-14 libclang-rt-14-dev
  xvfb xdotool x11-apps netpbm
  chromium
  munge slurmctld slurmd slurm-client
)

missing=()
if [ "$#" -gt 0 ]; then
  PACKAGES=("$@")
fi
for package in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if [ "${#missing[@]}" -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi
