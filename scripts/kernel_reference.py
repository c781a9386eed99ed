#!/usr/bin/env python3
"""Writes the kernel reference of README.md from include/swath/kernels.def.

Every column but "computes" comes from the table: the family headings (the table's group
comments), each kernel's element types, parameters with their usual values and accuracy class.
The one-line "computes" text is kept from README.md, so it is written there, by hand; a kernel
new to the table gets a placeholder to fill in.

    python3 scripts/kernel_reference.py            rewrite the reference in README.md
    python3 scripts/kernel_reference.py --check    exit 1 if README.md is not what it would write
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
TABLE = ROOT / "include" / "swath" / "kernels.def"
README = ROOT / "README.md"
BEGIN = "<!-- kernel reference: scripts/kernel_reference.py writes this from kernels.def; edit only the computes column -->"
END = "<!-- end of kernel reference -->"
PLACEHOLDER = "(to describe)"


def outside_strings(text):
    """Yields each character of text with whether it is outside C string literals, so that
    commas and parentheses inside a text column's strings are text, not syntax."""
    quoted = escaped = False
    for c in text:
        yield c, not quoted and c != '"'
        if quoted and c == "\\" and not escaped:
            escaped = True
            continue
        if c == '"' and not escaped:
            quoted = not quoted
        escaped = False


def split_arguments(text):
    """Top-level comma-separated arguments of a macro call's argument list."""
    parts, depth, current = [], 0, ""
    for c, syntax in outside_strings(text):
        if syntax and c == "," and depth == 0:
            parts.append(current.strip())
            current = ""
            continue
        if syntax:
            depth += c == "("
            depth -= c == ")"
        current += c
    parts.append(current.strip())
    return parts


def calls(text, macro):
    """The argument lists of every call of `macro` in text."""
    out = []
    for m in re.finditer(re.escape(macro) + r"\(", text):
        depth, end = 1, m.end()
        for c, syntax in outside_strings(text[m.end():]):
            end += 1
            if syntax:
                depth += {"(": 1, ")": -1}.get(c, 0)
            if depth == 0:
                break
        out.append(split_arguments(text[m.end():end - 1]))
    return out


def accuracy(text):
    kind, args = re.match(r"SWATH_(\w+)\((.*)\)$", text).groups()
    args = split_arguments(args)
    if kind == "EXACT":
        return "exact" if args[0] == "bits" else "exact (NaN payload open)"
    if kind == "SLEEF":
        return f"SLEEF({args[1]} ulp) {args[0]}"
    if kind == "STEPS":
        return f"steps ({args[0]})"
    return f"ULP({args[1]} ulp) {args[0]}"


def types(arrays):
    ins, outs, inouts = [], [], []
    for macro, checked in (("SWATH_A", ""), ("SWATH_C", "checked ")):
        for role, elem, field in calls(arrays, macro):
            {"in": ins, "out": outs, "inout": inouts}[role].append(checked + elem)
    if inouts and not ins and not outs:
        return f"{', '.join(inouts)} in place"
    return f"{', '.join(ins + inouts) or '—'} → {', '.join(outs + inouts)}"


def families():
    """[(heading, [row...])], in table order; a row is a dict of the columns."""
    groups = []
    for line in TABLE.read_text().splitlines():
        heading = re.match(r"/\* ([A-Z][^*]*?) \*/$", line.strip())
        if heading:
            groups.append((heading.group(1), []))
        elif line.startswith("SWATH_KERNEL("):
            args = calls(line, "SWATH_KERNEL")[0]
            params = ", ".join(f"{p[1]}={p[2]}" for p in calls(args[5], "SWATH_P")) or "—"
            groups[-1][1].append({"name": args[1], "types": types(args[4]), "params": params,
                                  "accuracy": accuracy(args[7])})
    return groups


def computes_in(readme):
    """The computes column of the reference now in README.md, by kernel name."""
    kept = {}
    if BEGIN in readme:
        block = readme[readme.index(BEGIN):readme.index(END)]
        for m in re.finditer(r"^\| `(\w+)` \| (.*?) \|", block, re.M):
            kept[m.group(1)] = m.group(2)
    return kept


def reference(kept):
    lines = [BEGIN, ""]
    for heading, rows in families():
        lines += [f"**{heading}**", "", "| kernel | computes, for element x of the input | types | parameters (usual) | accuracy |",
                  "|---|---|---|---|---|"]
        for r in rows:
            text = kept.get(r["name"], PLACEHOLDER)
            lines.append(f"| `{r['name']}` | {text} | {r['types']} | {r['params']} | {r['accuracy']} |")
        lines.append("")
    lines.append(END)
    return "\n".join(lines)


def main():
    readme = README.read_text()
    if BEGIN not in readme or END not in readme:
        sys.exit(f"{README}: no kernel reference markers")
    start, stop = readme.index(BEGIN), readme.index(END) + len(END)
    updated = readme[:start] + reference(computes_in(readme)) + readme[stop:]
    if "--check" in sys.argv[1:]:
        if updated != readme or PLACEHOLDER in updated:
            sys.exit("README.md's kernel reference is not what kernels.def gives: run "
                     "python3 scripts/kernel_reference.py and describe any new kernel")
        return
    README.write_text(updated)


if __name__ == "__main__":
    main()
