#!/usr/bin/env python3
"""Writes the kernel reference, docs/kernels.md, from include/swath/kernels.def.

Everything in it comes from the table: one section per family (in table order, titled by the
family column), and for each row its name, what it computes and where it differs from NumPy
(the row's SWATH_KERNEL_ABOUT line), its element types, its parameters with their usual values
and its accuracy class.

    python3 scripts/kernel_reference.py            rewrite docs/kernels.md
    python3 scripts/kernel_reference.py --check    exit 1 if docs/kernels.md is not what it would write
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
TABLE = ROOT / "include" / "swath" / "kernels.def"
OUTPUT = ROOT / "docs" / "kernels.md"

# The family column's values, titled; a family missing here is an error, not a silent heading.
FAMILY_TITLES = {
    "arith": "Float arithmetic and rounding",
    "exp_log": "Exponential and logarithmic",
    "trig": "Trigonometric",
    "activation": "Activations",
    "hyperbolic": "Hyperbolic",
    "integer": "32-bit integer and logical",
    "convert": "Type conversions",
    "sequence": "Predicates and sequences",
    "packing": "Checked 16-bit packing",
}

INTRO = """# Kernel reference

What each kernel computes, by family. This page is written from the kernel table,
`include/swath/kernels.def`, by `python3 scripts/kernel_reference.py`; CTest
`Docs.KernelReferenceMatchesTheTable` fails when the two disagree. Edit the table (the row's
`SWATH_KERNEL_ABOUT` line holds its text), never this page. `x` is element `i` of the kernel's
input, `i` the element's index. How far each kernel is from the true function, measured over
every input, is in [accuracy.md](accuracy.md).
"""


def split_arguments(text):
    """Top-level comma-separated arguments of a macro call's argument list."""
    parts, depth, current, quoted = [], 0, "", False
    for c in text:
        if c == '"' and not current.endswith("\\"):
            quoted = not quoted
        if c == "," and depth == 0 and not quoted:
            parts.append(current.strip())
            current = ""
            continue
        if not quoted:
            depth += c == "("
            depth -= c == ")"
        current += c
    parts.append(current.strip())
    return parts


def calls(text, macro):
    """The argument lists of every call of `macro` in text."""
    out = []
    for m in re.finditer(r"\b" + re.escape(macro) + r"\(", text):
        depth, i, quoted = 1, m.end(), False
        while depth:
            c = text[i]
            if c == '"' and text[i - 1] != "\\":
                quoted = not quoted
            if not quoted:
                depth += {"(": 1, ")": -1}.get(c, 0)
            i += 1
        out.append(split_arguments(text[m.end():i - 1]))
    return out


def literal(text):
    return text[1:-1].replace('\\"', '"').replace("\\\\", "\\")


def accuracy(text):
    kind, args = re.match(r"SWATH_(\w+)\((.*)\)$", text).groups()
    args = split_arguments(args)
    if kind == "EXACT":
        return "exact" if args[0] == "bits" else "exact (NaN payload open)"
    if kind == "SLEEF":
        return f"within {args[1]} ulp of {args[0]}"
    if kind == "STEPS":
        return f"steps ({args[0]})"
    return f"within {args[1]} ulp of {args[0]}"


def types(arrays):
    ins, outs, inouts = [], [], []
    for macro, checked in (("SWATH_A", ""), ("SWATH_C", "checked ")):
        for role, elem, field in calls(arrays, macro):
            {"in": ins, "out": outs, "inout": inouts}[role].append(checked + elem)
    if inouts and not ins and not outs:
        return f"{', '.join(inouts)} in place"
    return f"{', '.join(ins + inouts) or '—'} → {', '.join(outs + inouts)}"


def rows():
    """Every row of the table, in order, as a dict of the columns (the raw ones in "columns")."""
    text = TABLE.read_text()
    about = {a[0]: a for a in calls(text, "SWATH_KERNEL_ABOUT") if a[0] != "name"}
    out = []
    for args in calls(text, "SWATH_KERNEL"):
        if args[0] == "id":  # the column list in the header comment
            continue
        name = args[1]
        if name not in about:
            sys.exit(f"{TABLE}: {name} has no SWATH_KERNEL_ABOUT line")
        params = ", ".join(f"{p[1]}={p[2]}" for p in calls(args[5], "SWATH_P")) or "—"
        out.append({"name": name, "family": args[2], "types": types(args[4]), "params": params,
                    "accuracy": accuracy(args[7]), "computes": literal(about[name][2]),
                    "unlike_numpy": literal(about[name][3]), "columns": args})
    return out


def cell(text):
    return text.replace("|", "\\|") or "—"


def reference():
    lines = [INTRO.rstrip("\n")]
    family = None
    for r in rows():
        if r["family"] != family:
            family = r["family"]
            if family not in FAMILY_TITLES:
                sys.exit(f"{TABLE}: family {family} has no title in {pathlib.Path(__file__).name}")
            lines += [f"## {FAMILY_TITLES[family]}", "",
                      "| kernel | computes, for element x of the input | unlike NumPy | types | parameters (usual) | accuracy |",
                      "|---|---|---|---|---|---|"]
        lines.append(f"| `{r['name']}` | {cell(r['computes'])} | {cell(r['unlike_numpy'])} | "
                     f"{r['types']} | {r['params']} | {r['accuracy']} |")
    out = []
    for line in lines:  # a blank line before every heading after the first table
        if line.startswith("## ") and out and out[-1] != "":
            out.append("")
        out.append(line)
    return "\n".join(out) + "\n"


def main():
    text = reference()
    if "--check" in sys.argv[1:]:
        if not OUTPUT.exists() or OUTPUT.read_text() != text:
            sys.exit(f"{OUTPUT.relative_to(ROOT)} is not what kernels.def gives: "
                     "run python3 scripts/kernel_reference.py")
        return
    OUTPUT.write_text(text)


if __name__ == "__main__":
    main()
