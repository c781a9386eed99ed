#!/usr/bin/env python3
"""Writes the table of docs/accuracy.md from docs/accuracy.json (one exhaustive swath verify).

    python3 scripts/accuracy_page.py            rewrite the table between the markers
    python3 scripts/accuracy_page.py --check    exit 1 if the page is not what the results give
"""
import json
import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
RESULTS = ROOT / "docs" / "accuracy.json"
PAGE = ROOT / "docs" / "accuracy.md"
BEGIN = "<!-- accuracy table: scripts/accuracy_page.py writes this from docs/accuracy.json -->"
END = "<!-- end of accuracy table -->"


def largest(kernel, measure, field):
    """The largest figure over the paths, with its input and the path where it occurs."""
    best = None
    for path, figures in kernel["paths"].items():
        f = figures.get(measure)
        if f and f.get(field) is not None and (best is None or f[field] > best[0]):
            best = (f[field], f["input"], path)
    return best


def cell(figure):
    return ("—", "—") if figure is None else (f"{figure[0]:.3g}", figure[1])


def rerun(kernels):
    """A sentence on the kernels whose math changed after that run, verified again on their own."""
    since = [f"`{k['name']}` (commit `{k['commit']}`, {k['date']})" for k in kernels if "commit" in k]
    return [] if not since else [
        "Verified again the same way after a change to their math alone: " + ", ".join(since) + "."]


def table(results):
    lines = [BEGIN, "",
             f"From one `swath verify --exhaustive` of commit `{results['commit']}` "
             f"({results['date']}, {results['threads']} threads), every input on the "
             + ", ".join(p["label"] for p in results["paths"]) + " paths"
             + (": every kernel passes." if results["ok"] else ": NOT every kernel passes."),
             *rerun(results["kernels"]),
             "",
             "| kernel | class | largest distance (ulp) | at | largest absolute error | at | "
             "largest relative error | at | paths differing from scalar |",
             "|---|---|---|---|---|---|---|---|---|"]
    for k in results["kernels"]:
        ulp = largest(k, "ulp", "distance")
        absolute = largest(k, "absolute", "error")
        relative = largest(k, "relative", "error")
        differ = sum(p.get("differsFromScalar", 0) for p in k["paths"].values())
        judged = "" if k.get("distanceJudged", True) else " (not judged)"
        row = [f"`{k['name']}`", k["class"]]
        for n, (value, where) in enumerate(map(cell, (ulp, absolute, relative))):
            row += [value + (judged if n == 0 else ""), where]
        lines.append("| " + " | ".join(row + [str(differ)]) + " |")
    lines += ["", END]
    return "\n".join(lines)


def main():
    page = PAGE.read_text()
    if BEGIN not in page or END not in page:
        sys.exit(f"{PAGE}: no accuracy table markers")
    start, stop = page.index(BEGIN), page.index(END) + len(END)
    updated = page[:start] + table(json.loads(RESULTS.read_text())) + page[stop:]
    if "--check" in sys.argv[1:]:
        if updated != page:
            sys.exit("docs/accuracy.md's table is not what docs/accuracy.json gives: "
                     "run python3 scripts/accuracy_page.py")
        return
    PAGE.write_text(updated)


if __name__ == "__main__":
    main()
