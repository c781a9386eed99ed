#!/usr/bin/env python3
"""Throughput ratios from swath-bench-kernels --benchmark_format=json output.

    python3 bench/ratios.py run1.json [run2.json ...] [--target 0.9]

    python3 bench/ratios.py after.json --before before.json   (range sizes, two libraries)

Each benchmark's items/s is the median (or, with --stat max, the best) over every repetition in
every file given (over the median aggregates when the files hold only aggregates). What each
kernel is judged by comes from the run's context (below), so a kernel new to the table is judged
like the others. Printed: each kernel at 16K/1 thread against the copy moving its bytes at 16K/1
thread (Copy for 4 -> 4 kernels, else the CopyBytes loop the context names for it), the same at
64M/all cores (64M/1 thread too, for information), and the kernels with a bare loop of their
function or steps (Sqrt; the kernels on our own functions beside SLEEF's form of the function;
the kernels with a bare 16-lane loop of their own steps) against it at 16K/1 thread: in cache
those, and every kernel on a function of our own math, are bound by their arithmetic and are not
held to the copy there. Then the oneDNN eltwise comparison where the run has it, and the
range-size costs: each RangeSize case against the whole-length range of its kernel, and with
--before, against the same case measured on another library. Last, the paired benchmarks
(Paired/<kernel>/...: the kernel and its yardstick alternating in one benchmark: against its bare
loop in cache where the context names one, every other kernel against the copy in cache, all
against the fastest copy from memory: through the cache, with non-temporal stores or by memcpy),
the peer pairs (Peer/<peer>/<kernel>/...: the kernels against other libraries' forms of their
functions, each peer's measured error beside it) and the store pairs (Stores/<kernel>/64M/...:
the library's own choice of stores against builds that never stream and that always stream, on
one thread and on all cores), whose ratios are the medians of each file's `ratio` counter,
targeted at --paired-target, --peer-target (the pairs the context says are held: the peer no
looser than the kernel's bound, and no step of the kernel's own, such as a true division,
keeping it slower) and --stores-target; a kernel's own limit makes its ratio information.
Exit status 1 when a targeted ratio is below the target.
"""
import argparse
import json
import re
import statistics
import sys
from collections import defaultdict

# What each kernel is judged by comes from the run's context, which swath-bench-kernels writes
# from the kernel table and the yardsticks (bench/kernels_bench.cpp), so that every kernel of
# the table is judged with nothing written here: per kernel,
#   bare_loop.<kernel>        the bare loop of its function or steps ("Sleef_exp_u10", "GeluSteps")
#   paired_loop.<kernel>      the loop its in-cache pair runs against, where not the copy
#   compute_bound.<kernel>    bound by its arithmetic in cache, so not held to the copy's speed
#   own_limit.<kernel>        why its own steps keep it below its yardstick (information)
#   dnnl.<kernel>             oneDNN's eltwise case for the same operation (information)
#   matched_copy.<kernel>     the copy moving its bytes, where that is not Copy
# and per peer pair peer_error.<peer>/<kernel> (the peer's measured error) and
# peer_judgement.<peer>/<kernel> ("held" to --peer-target, or information and why).
CONTEXT_KEYS = ("bare_loop", "paired_loop", "compute_bound", "own_limit", "dnnl", "matched_copy",
                "peer_error", "peer_judgement")


def facts(context):
    """The context's per-kernel entries, by kind: {kind: {kernel or peer/kernel: value}}."""
    found = {kind: {} for kind in CONTEXT_KEYS}
    for key, value in context.items():
        kind, _, subject = key.partition(".")
        if kind in found and subject:
            found[kind][subject] = value
    return found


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
        for key, value in data.get("context", {}).items():
            context.setdefault(key, value)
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

    known = facts(context)
    if not any(known[kind] for kind in ("bare_loop", "compute_bound", "own_limit")):
        sys.exit(", ".join(args.files) + ": the run's context says nothing of what the kernels are"
                 " judged by (a run of an older swath-bench-kernels?); run the benchmark again")
    bare_loops, dnnl_cases = known["bare_loop"], known["dnnl"]
    matched, own_limit = known["matched_copy"], known["own_limit"]
    compute_bound_kernels = set(bare_loops) | set(known["compute_bound"])
    peer_kernels = {pair.split("/", 1)[1] for pair in known["peer_error"]}
    references = {"Copy", "CopyPlain", "SqrtLoopPlain", *bare_loops.values(), *dnnl_cases.values()}
    kernels = sorted({s for (s, _, _) in rate} - references - {"RangeSize"}
                     - {s for (s, _, _) in rate if s.startswith(("CopyBytes", "Sleef_"))})
    print(f"reference width: {context.get('reference_width', '?')}, "
          f"engine threads: {context.get('engine_threads', '?')}, "
          f"library: {context.get('swath_library', '?')}")
    print(f"items/s and bytes/s (read + write): {args.stat} over all repetitions given\n")

    print("references:")
    for key in sorted(k for k in rate
                      if k[0] in references or k[0].startswith(("CopyBytes", "Sleef_"))):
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
            compute_bound = k in compute_bound_kernels and shape[0] == "16K"
            miss = targeted and not compute_bound and ratio < args.target
            misses += miss
            see = ("; see its bare loop" if k in bare_loops
                   else "; see its peer pairs" if k in peer_kernels else "")
            print(f"  {k:36s} {fmt_rate(rate[key], key)}   vs {ref[0]:16s} ratio {ratio:5.2f}"
                  + ("   below target" if miss else "")
                  + (f"   (compute bound{see})" if compute_bound else ""))
        print()

    print("kernels vs the bare loop of their function (targeted at 16K/1thread):")
    for k, loop in sorted(bare_loops.items()):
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
    for loop in sorted({v for v in bare_loops.values() if v.endswith("Steps")}):
        for shape in (("16K", "1thread"), ("64M", "allcores")):
            key, ref = (loop, *shape), ("Sleef_exp_u10", *shape)
            if key in rate and ref in rate:
                print(f"  {'/'.join(key):28s} vs {'/'.join(ref):28s} ratio {rate[key] / rate[ref]:5.2f}")

    dnnl = [(k, d) for k, d in sorted(dnnl_cases.items()) if any(key[0] == d for key in rate)]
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
                held = known["peer_judgement"].get(f"{peer}/{kernel}") == "held"
                target = args.peer_target if held else 0.0
                note = f"   ({peer}: {known['peer_error'].get(f'{peer}/{kernel}', '?')})"
            elif pairing == "Stores":
                yardstick, target = "cached|streamed", args.stores_target
            elif size == "16K" and kernel in known["paired_loop"]:
                yardstick, target = known["paired_loop"][kernel], args.paired_target
            else:
                # Against the copy: from memory, and in cache for the kernels with no loop of
                # their own, which are held to --target there, as in the sections above.
                yardstick = matched.get(kernel, "Copy")
                target = args.paired_target if size != "16K" else args.target
                if size == "16K" and kernel in own_limit:
                    target, note = 0.0, f"   (information: {own_limit[kernel]})"
            miss = ratio < target
            misses += miss
            print(f"  {kernel:16s} {size}/{threads:9s} vs {yardstick:16s} ratio {ratio:5.2f}"
                  f" ({min(values):4.2f}-{max(values):4.2f}, {len(values)})"
                  + ("   below target" if miss else "") + note)

    print(f"\ntarget {args.target:.2f}: {misses} ratio(s) below")
    return 1 if misses else 0


if __name__ == "__main__":
    sys.exit(main())
