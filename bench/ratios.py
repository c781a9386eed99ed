#!/usr/bin/env python3
"""Throughput ratios from swath-bench-kernels --benchmark_format=json output.

    python3 bench/ratios.py run1.json [run2.json ...] [--target 0.9]

    python3 bench/ratios.py after.json --before before.json   (range sizes, two libraries)

Each benchmark's items/s is the median (or, with --stat max, the best) over every repetition in
every file given (over the median aggregates when the files hold only aggregates). Printed: each
kernel at 16K/1 thread against the copy moving its bytes at 16K/1 thread (Copy for 4 -> 4
kernels, else the CopyBytes loop the run's context names for it), the same at 64M/all cores
(64M/1 thread too, for information), and the kernels with a bare loop of their function or
steps (Sqrt; the SLEEF kernels beside the SLEEF function they call; Gelu, Erf, Softplus, Elu and
QuantizeToUInt8 beside a bare 16-lane loop of their own steps) against it at 16K/1 thread: in
cache those are bound by their arithmetic and are judged against that loop rather than the
copy. Then the oneDNN eltwise comparison where the run has it, and the range-size costs: each
RangeSize case against the whole-length range of its kernel, and with --before, against the same
case measured on another library. Last, the paired benchmarks (Paired/<kernel>/...: the kernel and
its yardstick alternating in one benchmark: the SLEEF kernels and Range against their bare
loops in cache, every kernel without a loop of its own against the copy in cache, all against
the fastest copy from memory: through the cache, with non-temporal stores or by memcpy), the
peer pairs (Peer/<peer>/<kernel>/...: the kernels against Eigen's, libmvec's and XNNPACK's forms
of their functions, each peer's measured error beside it) and the store pairs
(Stores/<kernel>/64M/...: the library's own choice of stores against builds that never stream
and that always stream, on one thread and on all cores), whose ratios are the medians of each
file's `ratio` counter, targeted at --paired-target, --peer-target (the hyperbolics, Sin, Cos, Tan,
Expm1, Log1p, Elu, Selu, Celu and Softplus) and --stores-target.
Exit status 1 when a targeted ratio is below the target.
"""
import argparse
import json
import re
import statistics
import sys
from collections import defaultdict

# Kernels measured against a bare loop of the function they compute (for the SLEEF-based ones,
# of the SLEEF function they call).
BARE_LOOPS = {"SqrtKernel": "SqrtLoop", "SinKernel": "Sleef_sin_u35", "CosKernel": "Sleef_cos_u35",
              "TanKernel": "Sleef_tan_u35", "AsinKernel": "Sleef_asin_u35",
              "AcosKernel": "Sleef_acos_u35", "AtanKernel": "Sleef_atan_u35",
              "ExpKernel": "Sleef_exp_u10", "LogKernel": "Sleef_log_u35",
              "Log2Kernel": "Sleef_log2_u35", "Log10Kernel": "Sleef_log10_u10",
              "GeluKernel": "GeluSteps", "ErfKernel": "ErfSteps",
              "SoftplusKernel": "SoftplusSteps", "EluKernel": "EluSteps",
              "QuantizeToUInt8Kernel": "QuantizeSteps",
              "RangeKernel": "RangeSteps", "RangeIntKernel": "RangeIntSteps"}
# oneDNN's eltwise primitive for the same operation, where the run has it (information).
DNNL = {"ExpKernel": "DnnlExp", "LogKernel": "DnnlLog", "GeluKernel": "DnnlGeluErf",
        "SoftplusKernel": "DnnlSoftRelu", "EluKernel": "DnnlElu", "HardSwishKernel": "DnnlHardSwish"}
STEP_LOOPS = [v for v in BARE_LOOPS.values() if v.endswith("Steps")]
# Our own algorithms, bound by their arithmetic in cache: judged by their libmvec pairs.
LIBMVEC_JUDGED = {"SinhKernel", "CoshKernel", "AsinhKernel", "AcoshKernel", "AtanhKernel",
                  "SinKernel", "CosKernel", "TanKernel"}
# Kernels held to --peer-target against every peer of theirs (Peer/<peer>/<kernel>/...), whatever
# the peer's error; the other peer pairs are information, with the peer's measured error beside
# them (several peers are looser than the kernels).
PEER_JUDGED = LIBMVEC_JUDGED | {"Expm1Kernel", "Log1pKernel", "EluKernel", "SeluKernel",
                                "CeluKernel", "SoftplusKernel"}
# Kernels whose own steps keep them below a copy's speed in cache (information, not targeted).
OWN_LIMIT = {"SqrtKernel": "a true square root", "RsqrtKernel": "a square root and a division",
             "ReciprocalKernel": "a true division", "SoftsignKernel": "a true division",
             "CastHalfToFloatKernel": "a host call per element",
             "CastHalfToFloatFlushDenormalsKernel": "a host call per element",
             "CastFloatToHalfKernel": "a host call per element"}
REFERENCES = {"Copy", "CopyPlain", "SqrtLoopPlain", *BARE_LOOPS.values(), *DNNL.values()}
PAIRED = re.compile(r"^(?P<pairing>Paired|Peer/[^/]+|Stores)/(?P<kernel>[^/]+)/(?P<size>[^/]+)/(?P<threads>[^/]+)")

NAME = re.compile(r"^(?P<subject>[^/]+)/(?P<size>[^/]+)/(?P<threads>[^/]+)")


def load_paired(paths):
    """The `ratio` counters of the paired benchmarks, by (pairing, kernel, size, threads), one
    per file and repetition."""
    ratios = defaultdict(list)
    for path in paths:
        with open(path) as f:
            data = json.load(f)
        for b in data.get("benchmarks", []):
            m = PAIRED.match(b.get("run_name", b["name"]))
            if m and "ratio" in b and not b.get("error_occurred") and b.get("run_type") != "aggregate":
                ratios[(m["pairing"], m["kernel"], m["size"], m["threads"])].append(b["ratio"])
    return ratios


def load(paths, stat):
    if not paths:
        return {}, {}
    runs, medians = defaultdict(list), defaultdict(list)
    context = {}
    for path in paths:
        with open(path) as f:
            data = json.load(f)
        context = context or data.get("context", {})
        for b in data.get("benchmarks", []):
            m = NAME.match(b.get("run_name", b["name"]))
            if not m or m["subject"] in ("Paired", "Peer", "Stores") or "items_per_second" not in b or b.get("error_occurred"):
                continue
            key = (m["subject"], m["size"], m["threads"])
            if b.get("run_type") == "aggregate":
                if b.get("aggregate_name") == "median":
                    medians[key].append(b["items_per_second"])
            else:
                runs[key].append(b["items_per_second"])
                if "bytes_per_second" in b:
                    BYTES_PER_ITEM[key] = b["bytes_per_second"] / b["items_per_second"]
    keys = set(runs) | set(medians)
    pick = statistics.median if stat == "median" else max
    return {k: pick(runs[k] or medians[k]) for k in keys}, context


BYTES_PER_ITEM = {}  # bytes read and written per element, by benchmark


def fmt_rate(items, key=None):
    return f"{items / 1e9:8.2f} G/s {items * BYTES_PER_ITEM.get(key, 8) / 1e9:8.1f} GB/s"


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("files", nargs="+")
    ap.add_argument("--target", type=float, default=0.9)
    ap.add_argument("--before", nargs="+", default=[],
                    help="runs of the same binary on another library, for the range-size costs")
    ap.add_argument("--paired-target", type=float, default=0.95)
    ap.add_argument("--peer-target", type=float, default=1.0)
    ap.add_argument("--stores-target", type=float, default=0.98,
                    help="the library's stores against the better forced build (Stores/...)")
    ap.add_argument("--stat", choices=("median", "max"), default="median",
                    help="how repetitions are combined; max (best of) resists a busy machine")
    args = ap.parse_args()
    rate, context = load(args.files, args.stat)
    paired = load_paired(args.files)
    if not rate and not paired:
        sys.exit("no benchmark results with items_per_second in " + ", ".join(args.files))

    kernels = sorted({s for (s, _, _) in rate} - REFERENCES - {"RangeSize"}
                     - {s for (s, _, _) in rate if s.startswith(("CopyBytes", "Sleef_"))})
    matched = {k[len("matched_copy."):]: v for k, v in context.items()
               if k.startswith("matched_copy.")}
    print(f"reference width: {context.get('reference_width', '?')}, "
          f"engine threads: {context.get('engine_threads', '?')}, "
          f"library: {context.get('swath_library', '?')}")
    print(f"items/s and bytes/s (read + write): {args.stat} over all repetitions given\n")

    print("references:")
    for key in sorted(k for k in rate
                      if k[0] in REFERENCES or k[0].startswith(("CopyBytes", "Sleef_"))):
        print(f"  {'/'.join(key):28s} {fmt_rate(rate[key], key)}")
    print()

    misses = 0
    sections = [
        ("16K/1thread vs the copy moving the same bytes", ("16K", "1thread"), True),
        ("64M/allcores vs the copy moving the same bytes", ("64M", "allcores"), True),
        ("64M/1thread vs the copy moving the same bytes (information)", ("64M", "1thread"), False),
    ]
    for title, shape, targeted in sections:
        print(title + ":")
        for k in kernels:
            key = (k, *shape)
            ref = (matched.get(k, "Copy"), *shape)
            if key not in rate or ref not in rate:
                continue
            ratio = rate[key] / rate[ref]
            # In cache these are bound by their arithmetic, not by data movement; they are judged
            # against their bare loops below instead.
            compute_bound = (k in BARE_LOOPS or k in LIBMVEC_JUDGED) and shape[0] == "16K"
            miss = targeted and not compute_bound and ratio < args.target
            misses += miss
            print(f"  {k:36s} {fmt_rate(rate[key], key)}   vs {ref[0]:16s} ratio {ratio:5.2f}"
                  + ("   below target" if miss else "")
                  + (f"   (compute bound; see its {'libmvec pair' if k in LIBMVEC_JUDGED else 'bare loop'})"
                     if compute_bound else ""))
        print()

    print("kernels vs the bare loop of their function (targeted at 16K/1thread):")
    for k, loop in BARE_LOOPS.items():
        for ref, targeted in (((loop, "16K", "1thread"), True),
                              ((loop + "Plain", "16K", "1thread"), False),
                              ((loop, "64M", "allcores"), False)):
            key = (k, *ref[1:])
            if key in rate and ref in rate:
                ratio = rate[key] / rate[ref]
                miss = targeted and ratio < args.target
                misses += miss
                note = "" if targeted else " (information" + (", no engine)" if "Plain" in ref[0] else ")")
                print(f"  {'/'.join(key):28s} vs {'/'.join(ref):28s} ratio {ratio:5.2f}{note}"
                      + ("   below target" if miss else ""))
    print("\nbare loops of the kernels' steps vs the bare exp loop (information):")
    for loop in STEP_LOOPS:
        for shape in (("16K", "1thread"), ("64M", "allcores")):
            key, ref = (loop, *shape), ("Sleef_exp_u10", *shape)
            if key in rate and ref in rate:
                print(f"  {'/'.join(key):28s} vs {'/'.join(ref):28s} ratio {rate[key] / rate[ref]:5.2f}")

    dnnl = [(k, d) for k, d in DNNL.items() if any(key[0] == d for key in rate)]
    if dnnl:
        print("\nkernels vs oneDNN's eltwise primitive for the same operation (information):")
        for k, d in dnnl:
            for shape in (("16K", "1thread"), ("64M", "allcores")):
                key, ref = (k, *shape), (d, *shape)
                if key in rate and ref in rate:
                    print(f"  {'/'.join(key):28s} vs {'/'.join(ref):28s} ratio "
                          f"{rate[key] / rate[ref]:5.2f}")

    before, _ = load(args.before, args.stat)
    sizes = sorted({(k[1], k[2]) for k in rate if k[0] == "RangeSize"},
                   key=lambda x: (x[0], int(x[1])))
    if sizes:
        print("\nrange sizes at 16K/1thread: each range size vs the whole length in one range"
              + (", and after (this library) vs before (--before)" if before else "") + ":")
        for kernel, size in sizes:
            key = ("RangeSize", kernel, size)
            whole = ("RangeSize", kernel, max((s for k2, s in sizes if k2 == kernel), key=int))
            line = f"  {kernel:12s} range {size:>6s} {fmt_rate(rate[key], key)}   vs whole {rate[key] / rate[whole]:5.2f}"
            if key in before:
                line += (f"   before {before[key] / before[whole]:5.2f} vs whole;"
                         f" after/before {rate[key] / before[key]:5.2f}")
            print(line)

    if paired:
        print("\npaired: kernel vs yardstick in one benchmark, the median (min-max, count) of the"
              f" ratios over files and repetitions; target {args.paired_target:.2f}, against"
              f" peers {args.peer_target:.2f}, against the better forced stores"
              f" {args.stores_target:.2f}:")
        for key in sorted(paired):
            pairing, kernel, size, threads = key
            values = paired[key]
            ratio = statistics.median(values)
            note = ""
            if pairing.startswith("Peer/"):
                peer = pairing.split("/", 1)[1]
                yardstick = peer
                target = args.peer_target if kernel in PEER_JUDGED else 0.0
                note = f"   ({peer}: {context.get(f'peer_error.{peer}/{kernel}', '?')})"
            elif pairing == "Stores":
                yardstick, target = "cached|streamed", args.stores_target
            elif size == "16K" and BARE_LOOPS.get(kernel, "").startswith(("Sleef_", "Range")):
                yardstick, target = BARE_LOOPS[kernel], args.paired_target
            else:
                # Against the copy: from memory, and in cache for the kernels with no loop of
                # their own, which are held to --target there, as in the sections above.
                yardstick = matched.get(kernel, "Copy")
                target = args.paired_target if size != "16K" else args.target
                if size == "16K" and kernel in OWN_LIMIT:
                    target, note = 0.0, f"   (information: {OWN_LIMIT[kernel]})"
            miss = ratio < target
            misses += miss
            print(f"  {kernel:16s} {size}/{threads:9s} vs {yardstick:16s} ratio {ratio:5.2f}"
                  f" ({min(values):4.2f}-{max(values):4.2f}, {len(values)})"
                  + ("   below target" if miss else "") + note)

    print(f"\ntarget {args.target:.2f}: {misses} ratio(s) below")
    return 1 if misses else 0


if __name__ == "__main__":
    sys.exit(main())
