#!/usr/bin/env bash
# Proves this build's kernels on our own math over every binary32 input on every path, then
# writes their bits to tests/data/own_bits.txt, the table own_bits_test holds every path to. Run
# it when an algorithm changes on purpose or a kernel moves onto our own math, and commit the
# table with the change.
#   scripts/regenerate_own_bits.sh [--threads N]       verify, then write the table
#   scripts/regenerate_own_bits.sh --from-verify FILE  take the proof from the --json of an
#                                                      exhaustive verify of this same build; a
#                                                      kernel it leaves out must give the bits
#                                                      the table has (its column and digest
#                                                      unchanged), and keeps the earlier proof
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${SWATH_BUILD_DIR:-$root/build}
cmake --build "$build" -j6 --target swath swath-scalar swath-avx2 swath-cli swath-write-own-bits
read -r -a kernels <<<"$("$build/swath-write-own-bits" --kernels)"
table="$root/tests/data/own_bits.txt"
if [[ ${1:-} == --from-verify ]]; then
  "$build/swath-write-own-bits" "$table.written"
  proof=$(python3 - "$2" "$table" "$table.written" "${kernels[@]}" <<'PY'
import json, sys

def columns(path):
    proof, rows = [], []
    for line in open(path):
        if line.startswith("# proved by "):
            proof.append(line[len("# proved by "):].strip())
        elif not line.startswith("#") and line.strip():
            rows.append(line.split())
    names = rows[0][1:]
    return proof, {n: [r[i + 1] for r in rows[1:]] for i, n in enumerate(names)}

run = json.load(open(sys.argv[1]))
byName = {k["name"]: k for k in run["kernels"]}
if not run["mode"].startswith("exhaustive") or len(run["paths"]) < 2:
    sys.exit(f"{sys.argv[1]}: not an exhaustive run on every path")
kernels = sys.argv[4:]
failed = [k for k in kernels if k in byName and not byName[k]["pass"]]
if failed:
    sys.exit(f"{sys.argv[1]}: failed: {' '.join(failed)}")
oldProof, old = columns(sys.argv[2])
_, new = columns(sys.argv[3])
kept = [k for k in kernels if k not in byName]
changed = [k for k in kept if old.get(k) != new.get(k)]
if changed:
    sys.exit(f"{sys.argv[1]}: not proved, and other bits than the table's: {' '.join(changed)}")
paths = " ".join(p["label"] for p in run["paths"])
proved = [k for k in kernels if k in byName]
line = (f"{len(proved)} kernels ({' '.join(proved)}), every input on {paths}: all pass "
        f"({sys.argv[1].rsplit('/', 1)[-1]})")
if kept:
    earlier = "; ".join(p.removeprefix("swath verify --exhaustive over these kernels: ")
                        for p in oldProof)
    line += f"; the other {len(kept)} kernels' bits unchanged since: {earlier}"
print(line)
PY
  ) || { rm -f "$table.written"; exit 1; }
  rm -f "$table.written"
else
  log="$build/own_bits_verify.txt"
  # verify exits non-zero when a kernel fails: then the table is left as it was.
  "$build/swath" verify --exhaustive "$@" "${kernels[@]}" 2>&1 | tee "$log"
  proof=$(tail -n 1 "$log")
fi
"$build/swath-write-own-bits" "$table" \
  "proved by swath verify --exhaustive over these kernels: $proof"
