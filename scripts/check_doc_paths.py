#!/usr/bin/env python3
"""Every repository path the documentation names in backticks exists, and every relative link
between its pages leads somewhere.

A path counts when its first component is a top-level entry of the repository (`kernels/...`,
`tests/...`, `README.md`), build directories (`build/`, `build-fuzz/`, ...) aside, which a clone
lacks; placeholders such as `<family>` and globs are left alone. A link `[text](target)` that is
not a URL must name an existing file relative to the page that holds it, and its `#anchor`, if
any, a heading of that file (GitHub's anchors: lower case, spaces to hyphens, punctuation
dropped).

    python3 scripts/check_doc_paths.py     exit 1, listing each missing path or link, if any
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
PAGES = [ROOT / "README.md", *sorted((ROOT / "docs").glob("*.md")),
         ROOT / "tests/data/onnx/README.md"]


def anchors(page):
    """The anchors GitHub gives the headings of a markdown page."""
    found = set()
    for line in page.read_text().splitlines():
        heading = re.match(r"#{1,6}\s+(.*?)\s*#*$", line)
        if heading:
            found.add(re.sub(r"[^\w\- ]", "", heading.group(1).lower()).replace(" ", "-"))
    return found


def missing_paths(page, number, line, tops):
    for text in re.findall(r"`([^`\s]+)`", line):
        path = text.rstrip(".,:;)")
        if any(c in path for c in "<>*{}$") or "/" not in path and path != "README.md":
            continue
        if path.split("/")[0] not in tops:
            continue
        if not (ROOT / path).exists():
            yield f"{page.relative_to(ROOT)}:{number}: {path}"


def dead_links(page, number, line):
    for target in re.findall(r"\]\(([^)\s]+)\)", line):
        if re.match(r"[a-z]+:", target):
            continue
        file, _, anchor = target.partition("#")
        linked = (page.parent / file).resolve() if file else page
        if not linked.exists():
            yield f"{page.relative_to(ROOT)}:{number}: link to {target}: no such file"
        elif anchor and linked.suffix == ".md" and anchor not in anchors(linked):
            yield f"{page.relative_to(ROOT)}:{number}: link to {target}: no such heading"


def main():
    tops = {p.name for p in ROOT.iterdir() if not p.name.startswith((".git", "build"))}
    faults = []
    for page in PAGES:
        for number, line in enumerate(page.read_text().splitlines(), 1):
            faults += missing_paths(page, number, line, tops)
            faults += dead_links(page, number, line)
    if faults:
        sys.exit("paths and links in the documentation that lead nowhere:\n" + "\n".join(faults))


if __name__ == "__main__":
    main()
