#!/usr/bin/env bash
# Proves this build's kernels on our own math over every binary32 input on every path, then
# writes their bits to tests/data/own_bits.txt, the table own_bits_test holds every path to. Run
# it when an algorithm changes on purpose or a kernel moves onto our own math, and commit the
# table with the change.
#   scripts/regenerate_own_bits.sh [--threads N]       verify, then write the table
#   scripts/regenerate_own_bits.sh --from-verify FILE  take the proof from the --json of an
#                                                      exhaustive verify of this same build
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${SWATH_BUILD_DIR:-$root/build}
cmake --build "$build" -j6 --target swath swath-scalar swath-avx2 swath-cli swath-write-own-bits
read -r -a kernels <<<"$("$build/swath-write-own-bits" --kernels)"
if [[ ${1:-} == --from-verify ]]; then
  proof=$(python3 - "$2" "${kernels[@]}" <<'PY'
import json, sys
run = json.load(open(sys.argv[1]))
byName = {k["name"]: k for k in run["kernels"]}
if not run["mode"].startswith("exhaustive") or len(run["paths"]) < 2:
    sys.exit(f"{sys.argv[1]}: not an exhaustive run on every path")
missing = [k for k in sys.argv[2:] if k not in byName or not byName[k]["pass"]]
if missing:
    sys.exit(f"{sys.argv[1]}: not proved: {' '.join(missing)}")
paths = " ".join(p["label"] for p in run["paths"])
print(f"{len(sys.argv) - 2} kernels, every input on {paths}: all pass ({sys.argv[1].rsplit('/', 1)[-1]})")
PY
  )
else
  log="$build/own_bits_verify.txt"
  # verify exits non-zero when a kernel fails: then the table is left as it was.
  "$build/swath" verify --exhaustive "$@" "${kernels[@]}" 2>&1 | tee "$log"
  proof=$(tail -n 1 "$log")
fi
"$build/swath-write-own-bits" "$root/tests/data/own_bits.txt" \
  "proved by swath verify --exhaustive over these kernels: $proof"
