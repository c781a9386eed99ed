#!/usr/bin/env bash
# Builds the libFuzzer harnesses of fuzz/ with clang++ into <build>-fuzz/ and runs each for
# SWATH_FUZZ_SECONDS seconds (60 unless set); arguments name the fuzzers to run (default: all).
# The fuzz build makes its own copy of the kernel libraries, with coverage instrumentation in
# the kernels, for the fuzzers to load. Corpora grow in <build>-fuzz/corpus/, and an input that
# fails lands in <build>-fuzz/artifacts/.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
SWATH_EXTRA_PACKAGES="clang libclang-rt-dev python3" source "$here/setup.sh"

fuzz_build="$build-fuzz"
mkdir -p "$fuzz_build"
echo "swath: building the fuzzers in $fuzz_build" >&2
if ! { cmake -S "$root" -B "$fuzz_build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
         -DCMAKE_CXX_COMPILER=clang++ -DSWATH_FUZZ=ON &&
       cmake --build "$fuzz_build" -j "$(nproc)"; } >"$fuzz_build/build.log" 2>&1; then
  cat "$fuzz_build/build.log" >&2
  echo "swath: the fuzz build failed (log: $fuzz_build/build.log)" >&2
  exit 1
fi

seconds=${SWATH_FUZZ_SECONDS:-60}
fuzzers=("$@")
((${#fuzzers[@]})) || fuzzers=(npy_run_fuzzer kernel_fuzzer)
python3 "$root/fuzz/make_npy_seeds.py" "$fuzz_build/seeds/npy_run_fuzzer"
mkdir -p "$fuzz_build/seeds/kernel_fuzzer" "$fuzz_build/artifacts"
for name in "${fuzzers[@]}"; do
  corpus="$fuzz_build/corpus/$name"
  mkdir -p "$corpus"
  options=(-max_total_time="$seconds" -artifact_prefix="$fuzz_build/artifacts/$name-" -print_final_stats=1)
  [ -f "$root/fuzz/${name%_fuzzer}.dict" ] && options+=(-dict="$root/fuzz/${name%_fuzzer}.dict")
  echo "swath: fuzzing with $name for ${seconds}s" >&2
  "$fuzz_build/$name" "${options[@]}" "$corpus" "$fuzz_build/seeds/$name" \
    >"$fuzz_build/$name.log" 2>&1 || { tail -n 60 "$fuzz_build/$name.log" >&2; exit 1; }
  grep -E '^stat::number_of_executed_units|^Done' "$fuzz_build/$name.log" >&2 || true
done
