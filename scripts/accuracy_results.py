#!/usr/bin/env python3
"""Writes docs/accuracy.json: every one-input float kernel's distance from its true function over
all 2^32 inputs, per path (scalar, AVX2, AVX-512): the largest error in ulp, the largest absolute
and the largest relative error, each with the input where it occurs, from one exhaustive run of
`swath verify`. The accuracy docs, the Python docstrings and the stubs read it; regenerate it
whenever the math changes.

    python3 scripts/accuracy_results.py [--threads N]     run the exhaustive verify (an hour or
                                                          so on a shared machine), then write
    python3 scripts/accuracy_results.py --from FILE       write from the --json of such a run
"""
import argparse
import datetime
import json
import os
import pathlib
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parent.parent
OUT = ROOT / "docs" / "accuracy.json"


def finding(path, key, value_key):
    f = path.get(key)
    if f is None:
        return None
    out = {value_key: f[value_key], "input": f["input"], "result": f["result"]}
    if "trueValue" in f:
        out["trueValue"] = f["trueValue"]
    return out


def summarize(run, commit):
    kernels = []
    for k in run["kernels"]:
        paths = {}
        for p in k["paths"]:
            paths[p["label"]] = {
                "ulp": finding(p, "largest", "distance"),
                "absolute": finding(p, "largestAbsolute", "error"),
                "relative": finding(p, "largestRelative", "error"),
                "differsFromScalar": p["differs"],
            }
        kernels.append({"name": k["name"], "class": k["class"], "pass": k["pass"],
                        "distanceJudged": k["distanceJudged"],
                        "trueFunction": k.get("trueFunction"), "paths": paths})
    return {
        "about": "swath verify --exhaustive: for every kernel and path, the largest distance from "
                 "the true function over all 2^32 inputs (ulp: the distance the class judges, in "
                 "ulps of the true value, or for exact kernels in steps from their own binary32 "
                 "steps; absolute and relative: |result - f(x)| and |result - f(x)| / |f(x)| over "
                 "finite results where f(x) is finite, f(x) in double precision), with the input "
                 "where each occurs. Written by scripts/accuracy_results.py.",
        "commit": commit,
        "date": datetime.date.today().isoformat(),
        "threads": run["threads"],
        "paths": [{"label": p["label"], "library": os.path.basename(p["library"])} for p in run["paths"]],
        "ok": run["ok"],
        "kernels": kernels,
    }


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--from", dest="source", help="the --json of an exhaustive swath verify")
    parser.add_argument("--threads", type=int)
    parser.add_argument("--build", default=os.environ.get("SWATH_BUILD_DIR", ROOT / "build"))
    parser.add_argument("--commit", help="the commit the run was built from (default: HEAD)")
    args = parser.parse_args()
    commit = args.commit or subprocess.run(["git", "-C", str(ROOT), "rev-parse", "--short", "HEAD"],
                                           capture_output=True, text=True, check=True).stdout.strip()
    if args.source:
        run = json.load(open(args.source))
    else:
        with tempfile.TemporaryDirectory() as tmp:
            result = os.path.join(tmp, "verify.json")
            command = [str(pathlib.Path(args.build) / "swath"), "verify", "--exhaustive",
                       "--json", result]
            if args.threads:
                command += ["--threads", str(args.threads)]
            if subprocess.run(command).returncode not in (0, 1):
                sys.exit("swath verify did not run")
            run = json.load(open(result))
    if not str(run.get("mode", "")).startswith("exhaustive"):
        sys.exit("not an exhaustive run: the results must cover every input")
    # One line per kernel, so that a regeneration's diff shows which kernels moved.
    doc = summarize(run, commit)
    kernels = doc.pop("kernels")
    head = json.dumps(doc, indent=1, ensure_ascii=False)[:-2]
    rows = ",\n  ".join(json.dumps(k, ensure_ascii=False) for k in kernels)
    text = f'{head},\n "kernels": [\n  {rows}\n ]\n}}\n'
    json.loads(text)
    OUT.write_text(text)
    print(f"wrote {OUT.relative_to(ROOT)}: {len(run['kernels'])} kernels")
    # The accuracy page lays the results out; the Python stub's docstrings state them (the
    # package's own docstrings take them from the build).
    for script in ("accuracy_page.py", "python_stubs.py"):
        subprocess.run([sys.executable, str(ROOT / "scripts" / script)], check=True)


if __name__ == "__main__":
    main()
