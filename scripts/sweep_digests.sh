#!/usr/bin/env bash
# Sweeps every one-input kernel whose bits are ours over every input on every library variant of
# a build (swath-sweep-digests: a digest per chunk of 2^24 inputs and parameter set), then
# compares the variants with each other and with the digests of other builds:
#
#   scripts/sweep_digests.sh BUILD OUT [OTHER...]
#
# BUILD is a build directory (x86-64: scalar, AVX2 and the widest path; AArch64: scalar and NEON,
# run through $SWATH_EMULATOR, e.g. "qemu-aarch64-static -L /"); each variant's digests go to
# OUT/<architecture>-<variant>.txt, resumed where a file already has chunks. OTHER are digest
# files of another build (another architecture's OUT/*.txt). Exits 1 when any chunk's digest
# differs, listing those chunks; `swath-sweep-digests --list KERNEL SET CHUNK` on both sides
# then gives the inputs. SWATH_SWEEP_THREADS sets the threads per variant (default: all),
# SWATH_SWEEP_KERNELS (A,B,...) sweeps only those kernels.
set -euo pipefail
if [ $# -lt 2 ]; then
  echo "usage: scripts/sweep_digests.sh BUILD OUT [OTHER...]" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
out=$2
shift 2
mkdir -p "$out"
read -r -a emulator <<<"${SWATH_EMULATOR:-}"
threads=${SWATH_SWEEP_THREADS:-$(nproc)}
only=()
if [ -n "${SWATH_SWEEP_KERNELS:-}" ]; then only=(--kernels "$SWATH_SWEEP_KERNELS"); fi

if [ -e "$build/libswath-avx2.so" ]; then
  variants=(x86-64-scalar:libswath-scalar.so x86-64-avx2:libswath-avx2.so x86-64-widest:libswath.so)
else
  variants=(aarch64-scalar:libswath-scalar.so aarch64-neon:libswath.so)
fi
files=()
for v in "${variants[@]}"; do
  name=${v%%:*}
  file=$out/$name.txt
  touch "$file"
  echo "swath: sweeping $name into $file" >&2
  "${emulator[@]}" "$build/swath-sweep-digests" --library "${v#*:}" --threads "$threads" \
    "${only[@]}" --resume "$file" >>"$file"
  files+=("$file")
done

# Every chunk of every file against the same chunk of the first.
status=0
first=${files[0]}
for other in "${files[@]:1}" "$@"; do
  result=$(awk -v a="$first" -v b="$other" '
    FNR == 1 { part++ }
    { key = $1 " " $2 " " $3 }
    part == 1 { digest[key] = $4; next }
    key in digest { n++; if (digest[key] != $4) { bad++; if (bad <= 20) print "differs: " key } }
    END { printf "%s against %s: %d chunks compared, %d differ\n", b, a, n, bad; exit bad > 0 }
  ' "$first" "$other") || status=1
  echo "$result"
done
exit $status
