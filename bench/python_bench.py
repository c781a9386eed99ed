#!/usr/bin/env python3
"""What the Python module costs and gains, run by hand (not by CI):

    PYTHONPATH=build/python /usr/bin/python3 bench/python_bench.py [--rounds 7] [--sizes 1M,64M]

Every case runs once per round, all cases interleaved in one process, and the median of the
rounds is reported, so that a busy machine disturbs the ratios less than the times. Three
comparisons:
  * the cost of a call: a 1K-element swath.exp(x, out=y) on np.linspace input against
    np.exp(x, out=y) (their speed ratio, the target being 1.0 or more) and against the same job
    run through the C++ engine in a loop with nothing of Python in between
    (swath._swath._engine_seconds), on one thread and on the module engine's default;
  * the same at 1M and 64M elements, on one thread and on all cores: the module against the
    C++ engine;
  * the module against NumPy (np.exp, the NumPy expression for gelu's steps, np.floor,
    x.astype(np.float16)) and, where Debian's python3-numexpr is installed, numexpr, which
    gets as many threads as the module.
"""

import argparse
import os
import statistics
import time

import numpy as np

import swath

try:
    import numexpr
except ImportError:  # python3-numexpr is optional
    numexpr = None

F = np.float32


def numpy_gelu(x):
    """GeluKernel's steps as a NumPy expression: 0.5 * (x * (1 + erf(x / sqrt 2)))."""
    z = x / F(1.4142135)
    a = np.abs(z)
    t = F(1) / (a * F(0.3275911) + F(1))
    t2 = t * t
    t3 = t * t2
    t4 = t3 * t
    t5 = t * t4
    p = (F(0.2548296) * t + F(-0.28449672) * t2 + F(1.4214138) * t3 + F(-1.4531521) * t4 +
         F(1.0614054) * t5)
    r = np.sign(x) * (F(1) - np.exp(-(a * a)) * p)
    return F(0.5) * (x * (F(1) + r))


def numexpr_gelu():
    """The same steps as one numexpr expression of x (numexpr evaluates it block by block)."""
    a = "abs(x / 1.4142135)"
    t = f"(1 / ({a} * 0.3275911 + 1))"
    p = (f"(0.2548296 * {t} - 0.28449672 * {t}**2 + 1.4214138 * {t}**3 - 1.4531521 * {t}**4 "
         f"+ 1.0614054 * {t}**5)")
    return f"0.5 * (x * (1 + where(x > 0, 1, where(x < 0, -1, 0)) * (1 - exp(-({a} * {a})) * {p})))"


def seconds(call, budget=0.2):
    """Seconds per call of `call`, repeated for about `budget` seconds after one warm-up."""
    call()
    start = time.perf_counter()
    repeats = 0
    while True:
        call()
        repeats += 1
        took = time.perf_counter() - start
        if took >= budget:
            return took / repeats


def cases(n, threads):
    rng = np.random.default_rng(1)
    x = (rng.standard_normal(n) * 4).astype(np.float32)
    y = np.empty_like(x)
    half = np.empty(n, np.float16)
    found = {}

    def engine(function, out):
        def call():  # jobs for about as long as seconds() spends on the module's
            once = swath._swath._engine_seconds(function, 1, x, out=out, threads=threads)
            repeats = max(1, int(0.2 / once))
            return swath._swath._engine_seconds(function, repeats, x, out=out, threads=threads)
        return call

    for function in (swath.exp, swath.gelu, swath.floor):
        found[f"{function.__name__} swath"] = (lambda f=function: f(x, out=y, threads=threads))
        found[f"{function.__name__} engine"] = engine(function, y)
    found["cast_float_to_half swath"] = lambda: swath.cast_float_to_half(x, out=half,
                                                                          threads=threads)
    found["cast_float_to_half engine"] = engine(swath.cast_float_to_half, half)
    # NumPy runs on one thread whatever `threads` is; it is measured beside each case anyway.
    found["exp numpy"] = lambda: np.exp(x, out=y)
    found["gelu numpy"] = lambda: numpy_gelu(x)
    found["floor numpy"] = lambda: np.floor(x, out=y)
    found["cast_float_to_half numpy"] = lambda: x.astype(np.float16)
    if numexpr is not None:
        def run_numexpr(expression):
            def call():
                numexpr.set_num_threads(threads)
                numexpr.evaluate(expression, local_dict={"x": x}, out=y, casting="unsafe")
            return call
        found["exp numexpr"] = run_numexpr("exp(x)")
        found["gelu numexpr"] = run_numexpr(numexpr_gelu())
        found["floor numexpr"] = run_numexpr("floor(x)")
    return found


def measure(cases_by_name, rounds):
    """Median seconds per case, the cases interleaved round by round."""
    times = {name: [] for name in cases_by_name}
    for _ in range(rounds):
        for name, call in cases_by_name.items():
            if name.endswith(" engine"):
                times[name].append(call())  # already seconds per job
            else:
                times[name].append(seconds(call))
    return {name: statistics.median(t) for name, t in times.items()}


def parse_size(text):
    scale = {"K": 1 << 10, "M": 1 << 20}.get(text[-1].upper(), 1)
    return int(text[:-1] if scale > 1 else text) * scale


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("--sizes", default="1M,64M")
    args = parser.parse_args()
    all_threads = swath.default_engine().threads
    print(f"load average {os.getloadavg()[0]:.2f}; {all_threads} threads; "
          f"numexpr {'yes' if numexpr else 'not installed'}")

    x = np.linspace(-3, 3, 1024, dtype=np.float32)
    y = np.empty_like(x)
    print("\n1K elements: microseconds per call; np.exp's time over swath.exp's (>= 1: swath is "
          "as fast or faster); above the engine's own job\n"
          "  (before the call path was native: 2.5 us per call over a job of 0.4 us, load 30-43)")
    for threads in (1, None):  # None: the module engine's default
        small = {
            "swath.exp(x, out=y)": lambda: swath.exp(x, out=y, threads=threads),
            "swath.exp(x)": lambda: swath.exp(x, threads=threads),
            "np.exp(x, out=y)": lambda: np.exp(x, out=y),
            "exp engine": lambda: swath._swath._engine_seconds(swath.exp, 200000, x, out=y,
                                                               threads=threads),
        }
        t = measure(small, args.rounds)
        print(f"threads={threads if threads else f'default ({all_threads})'}:")
        for name, s in t.items():
            above = (s - t["exp engine"]) * 1e6
            line = f"  {name:22s} {s * 1e6:7.3f} us   above the engine {above:+7.3f} us"
            if name.startswith("swath"):
                line += f"   np.exp(x, out=y)/this {t['np.exp(x, out=y)'] / s:5.2f}"
            print(line)

    for n in (parse_size(s) for s in args.sizes.split(",")):
        for threads in (1, all_threads):
            t = measure(cases(n, threads), args.rounds)
            print(f"\n{n} elements, threads={threads}: ms per call; the C++ engine's time over "
                  "the module's (1 = no cost), the others' over the module's (the module's gain)")
            for kernel in ("exp", "gelu", "floor", "cast_float_to_half"):
                mine = t[f"{kernel} swath"]
                line = (f"  {kernel:20s} swath {mine * 1e3:9.3f} ms   "
                        f"engine/swath {t[f'{kernel} engine'] / mine:5.3f}")
                for other in ("numpy", "numexpr"):
                    if f"{kernel} {other}" in t:
                        line += f"   {other}/swath {t[f'{kernel} {other}'] / mine:6.2f}"
                print(line)
    print(f"\nload average {os.getloadavg()[0]:.2f}")


if __name__ == "__main__":
    main()
