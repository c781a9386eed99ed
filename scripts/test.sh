#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite with CTest. With SWATH_SANITIZERS=1 (as CI runs
# it) the same suites then run again in an AddressSanitizer+UBSan build and a ThreadSanitizer
# build, in build-asan/ and build-tsan/ beside the main build. With SWATH_AARCH64=1 (as CI runs
# it too) the suites are then cross-built for AArch64 and run under qemu (scripts/test_aarch64.sh;
# it adds the arm64 architecture to dpkg, so only when asked). Then each fuzzer runs for a minute
# (scripts/fuzz.sh), wherever Debian's clang can be installed.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/setup.sh"
# The sweeps over every binary32 input (label exhaustive) take a few CPU-minutes: CI leaves them
# to be run by hand.
skip=()
if [ "${CI:-}" = true ]; then
  echo "swath: CI: leaving out the exhaustive sweeps (ctest -L exhaustive runs them)" >&2
  skip=(-LE exhaustive)
fi
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 3600 "${skip[@]}"

if [ "${SWATH_SANITIZERS:-0}" = 1 ]; then
  for kind in asan:address,undefined tsan:thread; do
    dir="$build-${kind%%:*}"
    echo "swath: tests under -fsanitize=${kind#*:}" >&2
    SWATH_BUILD_DIR="$dir" SWATH_CMAKE_ARGS="-DSWATH_SANITIZE=${kind#*:} -DSWATH_BUILD_BENCH=OFF" \
      bash "$here/setup.sh"
    # The exhaustive sweeps check arithmetic, not memory or threads: the main build covers them.
    ctest --test-dir "$dir" --output-on-failure -j "$(nproc)" --timeout 600 -LE exhaustive
  done
fi

if [ "${SWATH_AARCH64:-0}" = 1 ]; then
  bash "$here/test_aarch64.sh"
fi

if command -v clang++ >/dev/null || apt-cache show clang >/dev/null 2>&1; then
  SWATH_FUZZ_SECONDS=${SWATH_FUZZ_SECONDS:-60} bash "$here/fuzz.sh"
else
  echo "swath: clang is not installable here; the fuzzers do not run" >&2
fi
