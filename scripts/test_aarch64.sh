#!/usr/bin/env bash
# Cross-builds the library, the engine, the command and the test suites for AArch64 with Debian's
# aarch64-linux-gnu toolchain (cmake/aarch64-linux-gnu.cmake) into build-aarch64/ (or
# $SWATH_AARCH64_BUILD_DIR) and runs them under qemu user-mode emulation through CTest. Run by
# scripts/test.sh with SWATH_AARCH64=1, or on its own. It adds the arm64 architecture to dpkg and
# installs the cross toolchain, qemu-user-static and the :arm64 development packages the build
# links (as root, or through sudo).
#
# Emulation tells whether the AArch64 build computes the right bits; it cannot tell its speed, nor
# whether the engine's atomics are ordered enough for Arm (qemu-user runs them with x86's
# ordering; the ThreadSanitizer build is the check of the C++ memory model). With CI=true the
# kernel matrix runs on a sample of lengths that still ends a job in every loop shape
# (SWATH_MATRIX_SAMPLE=1), and the exhaustive sweeps are left out.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${SWATH_AARCH64_BUILD_DIR:-$root/build-aarch64}
packages=(g++-aarch64-linux-gnu qemu-user-static libsleef-dev:arm64 libgtest-dev:arm64
          libmpfr-dev:arm64 libgmp-dev:arm64 libcli11-dev nlohmann-json3-dev dpkg-dev)

source "$root/scripts/install_packages.sh"
SWATH_FOREIGN_ARCH=arm64 swath_install_packages "${packages[@]}"

mkdir -p "$build"
echo "swath: cross-building for AArch64 in $build" >&2
if ! { cmake -S "$root" -B "$build" --toolchain "$root/cmake/aarch64-linux-gnu.cmake" \
         -DCMAKE_BUILD_TYPE=Release -DSWATH_BUILD_TESTS=ON -DSWATH_BUILD_PYTHON=OFF \
         -DSWATH_BUILD_BENCH=OFF && cmake --build "$build" -j "$(nproc)"; } \
       >"$build/build.log" 2>&1; then
  cat "$build/build.log" >&2
  echo "swath: the AArch64 build failed (log: $build/build.log)" >&2
  exit 1
fi

skip=()
if [ "${CI:-}" = true ]; then
  echo "swath: CI: the emulated kernel matrix on a sample of lengths; no exhaustive sweeps" >&2
  export SWATH_MATRIX_SAMPLE=1
  skip=(-LE exhaustive)
fi
echo "swath: the AArch64 suites under qemu-aarch64" >&2
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 3600 "${skip[@]}"
