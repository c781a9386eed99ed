#!/usr/bin/env python3
"""The measured accuracy each Python docstring states, from docs/accuracy.json (one exhaustive
swath verify): for every kernel there, a short paragraph of its largest errors from the true
function over all 2^32 float32 inputs and where each occurs. The figure that means something
for the kernel's class leads: the distance in ulp for a ULP row, the absolute and relative
errors for a steps row (whose ulps are large where the steps cancel or a result is 0 for a tiny
true value), the relative and absolute errors for an exact row, or that every finite result is
exact. scripts/python_stubs.py puts the paragraphs into the stub; the build writes them into
the package as swath/_accuracy.py, so that the module carries them wherever it is installed.

    python3 scripts/accuracy_docstrings.py --module FILE    write the package's _accuracy.py
"""
import argparse
import json
import pathlib
import textwrap

ROOT = pathlib.Path(__file__).resolve().parent.parent
RESULTS = ROOT / "docs" / "accuracy.json"
WIDTH = 92  # help() indents a docstring by four
KEEP = "\u00a0"  # a space the paragraph is not broken at: "x = 1.5", "at most 1" stay whole


def largest(kernel, measure, field):
    """The largest finding over the paths (the first path on a tie)."""
    best = None
    for figures in kernel["paths"].values():
        f = figures.get(measure)
        if f and f.get(field) is not None and (best is None or f[field] > best[field]):
            best = f
    return best


def value(encoded):
    """The decimal of an encoded float, "0xc0bc8383 (-5.89105368)" -> "-5.89105368"."""
    return encoded.split("(", 1)[1].rstrip(")")


def at(finding):
    return f"at x{KEEP}={KEEP}{value(finding['input'])}"


def relative_text(f):
    return (f"relative error at most{KEEP}{f['error']:.3g}, {at(f)} "
            f"(result {value(f['result'])}, true value {f['trueValue']:.9g})")


def absolute_text(f):
    return f"absolute error at most{KEEP}{f['error']:.3g}, {at(f)}"


def paragraph(kernel, labels):
    """The kernel's measured accuracy as docstring text, or None where nothing was measured
    beyond the bits of its own steps (kernels whose results are not numbers)."""
    ulp = largest(kernel, "ulp", "distance")
    absolute = largest(kernel, "absolute", "error")
    relative = largest(kernel, "relative", "error")
    if absolute is None or relative is None:
        return None
    cls = kernel["class"].split("(")[0].split()[0]
    if cls == "ULP":
        figures = [f"at most{KEEP}{ulp['distance']:.3g}{KEEP}ulp, {at(ulp)}",
                   relative_text(relative)]
    elif cls == "steps":
        figures = [absolute_text(absolute), relative_text(relative)]
    elif absolute["error"] == 0 and relative["error"] == 0:
        figures = ["every finite result is exact"]
    else:
        figures = [relative_text(relative), absolute_text(absolute)]
    differs = sum(p.get("differsFromScalar", 0) for p in kernel["paths"].values())
    paths = ", ".join(labels[:-1]) + f" and {labels[-1]}" if len(labels) > 1 else labels[0]
    paths = (f"{paths} paths alike" if not differs else
             f"the largest over the {paths} paths ({differs} inputs gave other bits than the "
             f"{labels[0]} path)")
    text = (f"Measured over all 2^32 float32 inputs, {paths}, against f(x){KEEP}={KEEP}"
            f"{kernel['trueFunction']}: " + "; ".join(figures) + ".")
    if not kernel["pass"]:
        text += " This run found results outside the kernel's accuracy class."
    return textwrap.fill(text, WIDTH).replace(KEEP, " ")


def paragraphs(results=None):
    """Kernel name -> its paragraph, for every kernel of the results that has one."""
    results = results or json.loads(RESULTS.read_text())
    labels = [p["label"] for p in results["paths"]]
    out = {}
    for kernel in results["kernels"]:
        text = paragraph(kernel, labels)
        if text:
            out[kernel["name"]] = text
    return out


def module_text(results):
    texts = paragraphs(results)
    lines = ["# Written at build time by scripts/accuracy_docstrings.py from docs/accuracy.json,",
             f"# the exhaustive run of commit {results['commit']} ({results['date']}).",
             '"""Each kernel\'s measured accuracy, as its docstring states it."""', "",
             "MEASURED = {"]
    lines += [f"    {name!r}: {text!r}," for name, text in texts.items()]
    lines.append("}")
    return "\n".join(lines) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--results", type=pathlib.Path, default=RESULTS)
    parser.add_argument("--module", type=pathlib.Path, required=True,
                        help="the _accuracy.py to write")
    args = parser.parse_args()
    args.module.write_text(module_text(json.loads(args.results.read_text())))


if __name__ == "__main__":
    main()
