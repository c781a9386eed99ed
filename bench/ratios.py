#!/usr/bin/env python3
"""Throughput ratios from swath-bench-kernels --benchmark_format=json output.

    python3 bench/ratios.py run1.json [run2.json ...] [--target 0.9]

Each benchmark's items/s is the median (or, with --stat max, the best) over every repetition in
every file given (over the median aggregates when the files hold only aggregates). Printed: each
kernel at 16K/1 thread against the copy at 16K/1 thread, each kernel at 64M/all cores against the
copy at 64M/all cores (64M/1 thread too, for information), and the kernels with a bare loop of
their function (Sqrt; Sin, Atan, Sinh and Asinh beside the SLEEF function they call) against it
at 16K/1 thread: in cache those are bound by their arithmetic and are judged against that loop
rather than the copy.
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
BARE_LOOPS = {"SqrtKernel": "SqrtLoop", "SinKernel": "SleefSin", "AtanKernel": "SleefAtan",
              "SinhKernel": "SleefSinh", "AsinhKernel": "SleefAsinh"}
REFERENCES = {"Copy", "CopyPlain", "SqrtLoopPlain", *BARE_LOOPS.values()}

NAME = re.compile(r"^(?P<subject>[^/]+)/(?P<size>[^/]+)/(?P<threads>[^/]+)")


def load(paths, stat):
    runs, medians = defaultdict(list), defaultdict(list)
    context = {}
    for path in paths:
        with open(path) as f:
            data = json.load(f)
        context = context or data.get("context", {})
        for b in data.get("benchmarks", []):
            m = NAME.match(b.get("run_name", b["name"]))
            if not m or "items_per_second" not in b or b.get("error_occurred"):
                continue
            key = (m["subject"], m["size"], m["threads"])
            if b.get("run_type") == "aggregate":
                if b.get("aggregate_name") == "median":
                    medians[key].append(b["items_per_second"])
            else:
                runs[key].append(b["items_per_second"])
    keys = set(runs) | set(medians)
    pick = statistics.median if stat == "median" else max
    return {k: pick(runs[k] or medians[k]) for k in keys}, context


def fmt_rate(items):
    return f"{items / 1e9:8.2f} G/s {items * 8 / 1e9:8.1f} GB/s"


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("files", nargs="+")
    ap.add_argument("--target", type=float, default=0.9)
    ap.add_argument("--stat", choices=("median", "max"), default="median",
                    help="how repetitions are combined; max (best of) resists a busy machine")
    args = ap.parse_args()
    rate, context = load(args.files, args.stat)
    if not rate:
        sys.exit("no benchmark results with items_per_second in " + ", ".join(args.files))

    kernels = sorted({s for (s, _, _) in rate} - REFERENCES)
    print(f"reference width: {context.get('reference_width', '?')}, "
          f"engine threads: {context.get('engine_threads', '?')}, "
          f"library: {context.get('swath_library', '?')}")
    print(f"items/s and bytes/s (read + write): {args.stat} over all repetitions given\n")

    print("references:")
    for key in sorted(k for k in rate if k[0] in REFERENCES):
        print(f"  {'/'.join(key):28s} {fmt_rate(rate[key])}")
    print()

    misses = 0
    sections = [
        ("16K/1thread vs Copy/16K/1thread", ("16K", "1thread"), ("Copy", "16K", "1thread"), True),
        ("64M/allcores vs Copy/64M/allcores", ("64M", "allcores"), ("Copy", "64M", "allcores"), True),
        ("64M/1thread vs Copy/64M/1thread (information)", ("64M", "1thread"),
         ("Copy", "64M", "1thread"), False),
    ]
    for title, shape, ref, targeted in sections:
        print(title + ":")
        if ref not in rate:
            print("  (no copy result)\n")
            continue
        for k in kernels:
            key = (k, *shape)
            if key not in rate:
                continue
            ratio = rate[key] / rate[ref]
            # In cache these are bound by their arithmetic, not by data movement; they are judged
            # against their bare loops below instead.
            compute_bound = k in BARE_LOOPS and shape[0] == "16K"
            miss = targeted and not compute_bound and ratio < args.target
            misses += miss
            print(f"  {k:16s} {fmt_rate(rate[key])}   ratio {ratio:5.2f}"
                  + ("   below target" if miss else "")
                  + ("   (compute bound; see its bare loop)" if compute_bound else ""))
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
    print(f"\ntarget {args.target:.2f}: {misses} ratio(s) below")
    return 1 if misses else 0


if __name__ == "__main__":
    sys.exit(main())
