#!/usr/bin/env bash
# Proves this build's kernels on our own math over every binary32 input on every path, then
# writes their bits to tests/data/own_bits.txt, the table own_bits_test holds every path to. Run
# it when an algorithm changes on purpose or a kernel moves onto our own math, and commit the
# table with the change. Arguments go to swath verify (--threads N).
#   scripts/regenerate_own_bits.sh [--threads N]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${SWATH_BUILD_DIR:-$root/build}
cmake --build "$build" -j6 --target swath swath-scalar swath-avx2 swath-cli swath-write-own-bits
read -r -a kernels <<<"$("$build/swath-write-own-bits" --kernels)"
log="$build/own_bits_verify.txt"
# verify exits non-zero when a kernel fails: then the table is left as it was.
"$build/swath" verify --exhaustive "$@" "${kernels[@]}" 2>&1 | tee "$log"
"$build/swath-write-own-bits" "$root/tests/data/own_bits.txt" \
  "proved by swath verify --exhaustive over these kernels: $(tail -n 1 "$log")"
