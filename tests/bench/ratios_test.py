#!/usr/bin/env python3
"""bench/ratios.py judges each kernel by what the benchmark binary's context says of it.

    ratios_test.py path/to/swath-bench-kernels

First the binary's context, from a run of one small case: what it says of a few kernels, as
their rows define them. Then ratios.py over that context with made-up results for kernels no
list names (as a row new to the table would be): each is judged by its context entries alone.
"""
import json
import os
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
RATIOS = os.path.join(ROOT, "bench", "ratios.py")
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


def context_of(binary, directory):
    out = os.path.join(directory, "context.json")
    subprocess.run([binary, "--benchmark_filter=^CopyPlain/", "--benchmark_min_time=0.001",
                    "--benchmark_format=json", f"--benchmark_out={out}"],
                   check=True, stdout=subprocess.DEVNULL)
    with open(out) as f:
        return json.load(f)["context"]


def check_context(c):
    # Exp is within 1.0 ulp of exp: SLEEF's exp at 1.0 ulp is its loop, in cache its pair.
    for kind in ("bare_loop", "paired_loop"):
        check(c.get(f"{kind}.ExpKernel") == "Sleef_exp_u10", f"{kind}.ExpKernel")
    check(c.get("paired_loop.LogKernel") == "Sleef_log_u35", "paired_loop.LogKernel")
    # Gelu has a bare loop of its own steps, not paired; Log1p's steps around log have none.
    check(c.get("bare_loop.GeluKernel") == "GeluSteps", "bare_loop.GeluKernel")
    check("paired_loop.GeluKernel" not in c, "paired_loop.GeluKernel")
    check("bare_loop.Log1pKernel" not in c and "compute_bound.Log1pKernel" in c, "Log1pKernel")
    # Neg moves bytes: held to the copy. A half conversion calls the host for every element.
    check(not any(k.endswith(".NegKernel") for k in c), "NegKernel")
    check("own_limit.CastHalfToFloatKernel" in c, "own_limit.CastHalfToFloatKernel")
    # libmvec's sinh (1.85 ulp) is within Sinh's 3 ulp; its tan (3.61 ulp) is not within 3.5.
    if "peer_error.libmvec/SinhKernel" in c:
        check(c.get("peer_judgement.libmvec/SinhKernel") == "held", "libmvec/SinhKernel")
        check(c.get("peer_judgement.libmvec/TanKernel") != "held", "libmvec/TanKernel")


def paired(name, ratio):
    return {"name": name, "run_name": name, "run_type": "iteration", "ratio": ratio}


def ratios_over(context, benchmarks, directory):
    path = os.path.join(directory, "fixture.json")
    with open(path, "w") as f:
        json.dump({"context": context, "benchmarks": benchmarks}, f)
    r = subprocess.run([sys.executable, RATIOS, path], capture_output=True, text=True)
    return r.returncode, r.stdout


def line_of(out, *words):
    lines = [line for line in out.splitlines() if all(w in line for w in words)]
    return lines[0] if len(lines) == 1 else None


def check_judgements(context, directory):
    c = dict(context)
    c.update({"paired_loop.FreshExpKernel": "Sleef_exp_u10",
              "own_limit.FreshDivKernel": "a true division",
              "peer_judgement.Peerlib/FreshExpKernel": "held",
              "peer_error.Peerlib/FreshExpKernel": "1.5 ulp",
              "peer_judgement.Looselib/FreshExpKernel": "information: the peer is looser",
              "peer_error.Looselib/FreshExpKernel": "9 ulp"})
    slow = [paired("Paired/FreshExpKernel/16K/1thread", 0.5),
            paired("Paired/FreshCopyKernel/16K/1thread", 0.5),
            paired("Paired/FreshDivKernel/16K/1thread", 0.5),
            paired("Peer/Peerlib/FreshExpKernel/16K/1thread", 0.5),
            paired("Peer/Looselib/FreshExpKernel/16K/1thread", 0.5)]
    status, out = ratios_over(c, slow, directory)
    check(status == 1, f"exit status {status} with targeted ratios below")
    expected = [  # (words of the line, below target)
        (("FreshExpKernel", "vs Sleef_exp_u10", "ratio  0.50"), True),
        (("FreshCopyKernel", "vs Copy", "ratio  0.50"), True),
        (("FreshDivKernel", "vs Copy", "(information: a true division)"), False),
        (("FreshExpKernel", "vs Peerlib", "(Peerlib: 1.5 ulp)"), True),
        (("FreshExpKernel", "vs Looselib", "(Looselib: 9 ulp)"), False),
    ]
    for words, below in expected:
        line = line_of(out, *words)
        check(line is not None and ("below target" in line) == below, f"{words}: {line}\n{out}")
    check("target 0.90: 3 ratio(s) below" in out, out)
    # The same kernels at their targets: nothing below, exit status 0.
    fast = [dict(b, ratio=1.2) for b in slow]
    status, out = ratios_over(c, fast, directory)
    check(status == 0 and "below target" not in out, f"exit status {status}:\n{out}")
    # A context that says nothing of the kernels (an older binary's) is refused, not judged.
    status, out = ratios_over({"matched_copy.FreshCopyKernel": "CopyBytes1to4"}, fast, directory)
    check(status == 1 and out == "", f"exit status {status} on a context without facts:\n{out}")


def main():
    with tempfile.TemporaryDirectory() as directory:
        context = context_of(sys.argv[1], directory)
        check_context(context)
        check_judgements(context, directory)
    for f in failures:
        print("FAILED:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
