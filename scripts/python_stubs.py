#!/usr/bin/env python3
"""Writes the Python package's type stub, python/swath/__init__.pyi, from include/swath/kernels.def
and docs/accuracy.json.

Every kernel function's signature comes from its row: the arrays it reads (positional, named
after their fields), its parameters (keywords, with the usual values as defaults), a window
per checked array, and out=, threads=, range_size=, engine=. Each docstring is made from the
row too: the kernel, what it computes and where it differs from NumPy (the row's
SWATH_KERNEL_ABOUT line), its types and its accuracy class, then the accuracy measured over
every input (docs/accuracy.json, as scripts/accuracy_docstrings.py words it). The stub holds the rest of the
package's public names as well, since a type checker that finds a stub reads nothing else.
py.typed beside it marks the package as typed.

    python3 scripts/python_stubs.py            rewrite python/swath/__init__.pyi and py.typed
    python3 scripts/python_stubs.py --check    exit 1 if either is not what it would write
"""
import builtins
import pathlib
import re
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import accuracy_docstrings  # noqa: E402
import kernel_reference  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parent.parent
PACKAGE = ROOT / "python" / "swath"
STUB = PACKAGE / "__init__.pyi"
MARKER = PACKAGE / "py.typed"

DTYPES = {"f16": "float16", "f32": "float32", "f64": "float64", "i8": "int8", "u8": "uint8",
          "i16": "int16", "u16": "uint16", "i32": "int32", "u32": "uint32", "i64": "int64",
          "u64": "uint64", "b8": "bool_"}
# A parameter's Python type, and its usual value (the table's text) as a Python literal.
PARAM_TYPES = {"f32": ("float", lambda text: repr(float(text))),
               "i32": ("int", lambda text: repr(int(text))),
               "u8": ("int", lambda text: repr(int(text))),
               "b8": ("bool", lambda text: repr(text not in ("0", "false")))}


def function_name(kernel):
    """The package's name for a kernel: its words before each capital (UInt and NaN one word
    each), lower-cased and joined by _, without the word Kernel."""
    stem = kernel.removesuffix("Kernel")
    return "_".join(w.lower() for w in re.findall(r"(?:UInt|NaN|[A-Z0-9])[a-z0-9]*", stem))


def keyword_name(field):
    return re.sub(r"([A-Z])", lambda m: "_" + m.group(1).lower(), field)


def rows():
    """Each row of the table as a dict of what the stub needs."""
    measured = accuracy_docstrings.paragraphs()
    out = []
    for row in kernel_reference.rows():
        columns = row["columns"]
        # In record order: SWATH_A (a plain address) and SWATH_C (a checked buffer) interleave.
        arrays = [{"role": role, "dtype": DTYPES[elem], "name": keyword_name(field),
                   "checked": kind == "C"}
                  for kind, role, elem, field in
                  re.findall(r"SWATH_([AC])\((\w+), (\w+), (\w+)\)", columns[4])]
        params = [{"name": keyword_name(field), "type": PARAM_TYPES[kind][0],
                   "usual": PARAM_TYPES[kind][1](usual)}
                  for kind, field, usual in kernel_reference.calls(columns[5], "SWATH_P")]
        out.append({"kernel": row["name"], "function": function_name(row["name"]),
                    "family": row["family"], "arrays": arrays, "params": params,
                    "accuracy": row["accuracy"], "computes": row["computes"],
                    "unlike_numpy": row["unlike_numpy"], "measured": measured.get(row["name"])})
    stale = sorted(set(measured) - {r["kernel"] for r in out})
    if stale:
        sys.exit(f"docs/accuracy.json has {', '.join(stale)}, which the table has not: run "
                 "python3 scripts/accuracy_results.py")
    return out


def reads(row):
    return [a for a in row["arrays"] if a["role"] != "out"]


def writes(row):
    return [a for a in row["arrays"] if a["role"] != "in"]


def docstring(row):
    lines = [f"{row['kernel']} ({row['family']}): {row['computes']}."]
    reads_text = ", ".join(f"{a['name']} ({a['dtype']})" for a in reads(row)) or "n, the length"
    lines.append(f"Reads {reads_text}; returns "
                 + ", ".join(f"{a['name']} ({a['dtype']})" for a in writes(row))
                 + (" as a tuple." if len(writes(row)) > 1 else "."))
    if row["unlike_numpy"]:
        lines.append(f"Unlike NumPy: {row['unlike_numpy']}.")
    lines.append(f"Accuracy: {row['accuracy']}.")
    if row["measured"]:
        lines.append(row["measured"])
    return "\n".join(lines)


def signature(row, returns, scalar):
    """The def line: reads positional (scalars where `scalar`), then the keywords."""
    kind = "_Scalar" if scalar else "ArrayLike"
    first = [f"{a['name']}: {kind}" for a in reads(row)] or ["n: int"]
    keywords = [f"{p['name']}: {p['type']} = {p['usual']}" for p in row["params"]]
    keywords += [f"{a['name']}_window: tuple[int, int] | None = None"
                 for a in row["arrays"] if a["checked"]]
    arrays_out = [f"NDArray[np.{a['dtype']}]" for a in writes(row)]
    if scalar:
        keywords.append("out: None = None")
    elif len(arrays_out) == 1:
        keywords.append(f"out: {arrays_out[0]} | None = None")
    else:
        keywords.append("out: tuple[" + ", ".join(f"{t} | None" for t in arrays_out)
                        + "] | None = None")
    keywords += ["threads: int | None = None", "range_size: int | None = None",
                 "engine: Engine | None = None"]
    return f"def {row['function']}({', '.join(first)}, *, {', '.join(keywords)}) -> {returns}:"


def function(row):
    arrays = [f"NDArray[np.{a['dtype']}]" for a in writes(row)]
    lines = docstring(row).replace("\\", "\\\\").split("\n")
    body = '    """' + "\n".join(("    " if line else "") + line if i else line
                                 for i, line in enumerate(lines)) + '"""\n'
    returns = arrays[0] if len(arrays) == 1 else "tuple[" + ", ".join(arrays) + "]"
    if not reads(row):
        return f"{signature(row, returns, False)}\n{body}"
    # A NumPy or Python scalar in gives a NumPy scalar out, as a ufunc does (without out=).
    # ArrayLike takes scalars too, so the overloads overlap as NumPy's own stubs' do; the
    # first one wins for a scalar.
    scalars = [f"np.{a['dtype']}" for a in writes(row)]
    scalar_returns = scalars[0] if len(scalars) == 1 else "tuple[" + ", ".join(scalars) + "]"
    return (f"@overload\n{signature(row, scalar_returns, True)}  # type: ignore[misc]\n{body}"
            f"@overload\n{signature(row, returns, False)}\n{body}")


HEADER = '''\
# Written by scripts/python_stubs.py from include/swath/kernels.def and docs/accuracy.json; do not
# edit by hand.
"""Swath's element-wise kernels over NumPy arrays, on Swath's engine."""

from typing import Any, NamedTuple, overload

import numpy as np
from numpy.typing import ArrayLike, NDArray

_Scalar = bool | int | float | np.generic

__version__: str

class Error(RuntimeError):
    """A failure of the engine or of the kernel library (loading, binding, a bad request)."""

class KernelAbort(RuntimeError):
    """A kernel ended its job through its abort path (an index outside a checked window)."""
    type_name: str
    message: str
    def __init__(self, type_name: str, message: str) -> None: ...

class Engine:
    """An engine of its own: `threads` worker threads over the kernel library at `library`."""
    def __init__(self, threads: int | None = None, library: str | None = None) -> None: ...
    @property
    def threads(self) -> int: ...
    @property
    def library(self) -> str: ...
    @property
    def pid(self) -> int: ...

class Array(NamedTuple):
    name: str
    field: str
    role: str
    dtype: np.dtype[Any]
    checked: bool

class Param(NamedTuple):
    name: str
    field: str
    type: str
    usual: float | int | bool

class Accuracy(NamedTuple):
    cls: str
    nan_bits_fixed: bool
    function: str
    bound_ulp: float
    description: str

class Kernel(NamedTuple):
    name: str
    function: str
    id: str
    family: str
    job: str
    arrays: tuple[Array, ...]
    params: tuple[Param, ...]
    accuracy: Accuracy

def default_engine() -> Engine:
    """The module's engine, made on first use (and again in a process forked since then)."""

def set_threads(threads: int | None) -> None:
    """Gives the module's engine `threads` threads from its next job on."""

def kernels() -> list[Kernel]:
    """The kernel table: one Kernel named tuple per row, in table order."""

# The kernel functions, one per row of the table.
'''


def stub():
    table = rows()
    # As at run time: `from swath import *` leaves out the kernels named like builtins.
    exported = ["Engine", "Error", "KernelAbort", "default_engine", "kernels", "set_threads"]
    exported += [r["function"] for r in table if not hasattr(builtins, r["function"])]
    parts = [HEADER, "\n__all__ = [\n"]
    parts += [f'    "{name}",\n' for name in exported]
    parts.append("]\n")
    for row in table:
        parts.append("\n" + function(row))
    return "".join(parts)


def main():
    wanted = {STUB: stub(), MARKER: ""}
    if "--check" in sys.argv[1:]:
        stale = [p for p, text in wanted.items() if not p.exists() or p.read_text() != text]
        if stale:
            sys.exit(f"{', '.join(str(p.relative_to(ROOT)) for p in stale)}: not what kernels.def "
                     "and docs/accuracy.json give: run python3 scripts/python_stubs.py")
        return
    for path, text in wanted.items():
        path.write_text(text)


if __name__ == "__main__":
    main()
