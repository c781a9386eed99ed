#!/usr/bin/env python3
"""Every repository path the documentation names in backticks exists.

A path counts when its first component is a top-level entry of the repository (`kernels/...`,
`tests/...`, `README.md`); placeholders such as `<family>` and globs are left alone.

    python3 scripts/check_doc_paths.py     exit 1, listing each missing path, if any is missing
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
PAGES = [ROOT / "README.md", *sorted((ROOT / "docs").glob("*.md"))]


def main():
    tops = {p.name for p in ROOT.iterdir() if not p.name.startswith(".git") and p.name != "build"}
    missing = []
    for page in PAGES:
        for number, line in enumerate(page.read_text().splitlines(), 1):
            for text in re.findall(r"`([^`\s]+)`", line):
                path = text.rstrip(".,:;)")
                if any(c in path for c in "<>*{}$") or "/" not in path and path != "README.md":
                    continue
                if path.split("/")[0] not in tops:
                    continue
                if not (ROOT / path).exists():
                    missing.append(f"{page.relative_to(ROOT)}:{number}: {path}")
    if missing:
        sys.exit("paths named in the documentation that do not exist:\n" + "\n".join(missing))


if __name__ == "__main__":
    main()
