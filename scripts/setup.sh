#!/usr/bin/env bash
# Installs the Debian packages Swath needs (only those missing; SWATH_EXTRA_PACKAGES adds more),
# then configures and builds into build/ (or $SWATH_BUILD_DIR). Sourced by demo.sh, test.sh and
# fuzz.sh; safe to run on its own.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${SWATH_BUILD_DIR:-$root/build}
packages=(cmake make g++ binutils pkg-config abigail-tools dpkg-dev libsleef-dev libgtest-dev libbenchmark-dev
          libmpfr-dev libgmp-dev libcli11-dev nlohmann-json3-dev pybind11-dev python3-dev
          python3-numpy python3-pytest python3-dask python3-distributed python3-mypy
          python3-venv python3-setuptools python3-wheel lintian ${SWATH_EXTRA_PACKAGES:-})

source "$root/scripts/install_packages.sh"
swath_install_packages "${packages[@]}"

# The build's own output goes to build.log in the build directory, and to the terminal only if
# the build fails.
mkdir -p "$build"
echo "swath: building in $build" >&2
if ! { cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DSWATH_BUILD_TESTS=ON \
         ${SWATH_CMAKE_ARGS:-} && cmake --build "$build" -j "$(nproc)"; } >"$build/build.log" 2>&1; then
  cat "$build/build.log" >&2
  echo "swath: the build failed (log: $build/build.log)" >&2
  exit 1
fi
