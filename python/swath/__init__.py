"""Swath's element-wise kernels over NumPy arrays, on Swath's engine.

Every kernel of the table is a function here, made from its row when the package is imported:
``swath.exp(x)``, ``swath.clip(x, min_value=0.0, max_value=6.0)``, ``swath.range(n)``. Arrays are
checked, never cast; ``swath.kernels()`` lists the table. ``swath.dask`` maps the kernels over
Dask arrays.
"""

import collections as _collections
import inspect as _inspect

from . import _swath
from ._accuracy import MEASURED as _MEASURED
from ._swath import Engine, Error, __version__

__all__ = ["Engine", "Error", "KernelAbort", "default_engine", "kernels", "set_threads"]


class KernelAbort(RuntimeError):
    """A kernel ended its job through its abort path (an index outside a checked window).

    ``type_name`` is the kernel's exception type ("IndexOutOfRange"), ``message`` its text.
    """

    def __init__(self, type_name, message):
        super().__init__(type_name, message)
        self.type_name = type_name
        self.message = message

    def __str__(self):
        return f"{self.type_name}: {self.message}"


_swath._set_abort_exception(KernelAbort)


# Python functions rather than the module's own, so that they pickle by name (Dask's
# client.run(swath.set_threads, 2) sends them to workers).
def default_engine():
    """The module's engine, made on first use (and again in a process forked since then)."""
    return _swath.default_engine()


def set_threads(threads):
    """Gives the module's engine `threads` threads from its next job on.

    None goes back to the default: $SWATH_THREADS, else the CPUs this process may run on. Jobs
    already running finish on the engine they started on.
    """
    _swath.set_threads(threads)

Kernel = _collections.namedtuple(
    "Kernel", "name function id family job arrays params accuracy")
Kernel.__doc__ = """A row of the kernel table: its name ("ExpKernel"), the name of its function
here ("exp"), its 32-digit identifier, family, job record, arrays, parameters and accuracy."""
Array = _collections.namedtuple("Array", "name field role dtype checked")
Array.__doc__ = """An array of a kernel's record: keyword name, record field, role ("in", "out"
or "inout"), NumPy dtype, and whether the kernel takes it as a checked buffer."""
Param = _collections.namedtuple("Param", "name field type usual")
Param.__doc__ = """A parameter: keyword name, record field, type ("f32", "i32", "u8", "b8") and
the usual value, which is the keyword's default."""
Accuracy = _collections.namedtuple("Accuracy", "cls nan_bits_fixed function bound_ulp description")
Accuracy.__doc__ = """A kernel's accuracy class: "exact", "SLEEF", "steps" or "ULP"; whether
NaN results are fixed bit for bit; the function(s) named; the bound in ulps; and the whole as
text ("ULP(1.0 ulp) exp")."""

_CLASS_TEXT = {
    "exact": "the kernel's own steps, bit for bit on every path",
    "SLEEF": "one SLEEF function of the input, within the bound of the true function",
    "steps": "exact steps around values of the exponential or a logarithm, each within its "
             "function's bound; the distance from the true function is not bounded",
    "ULP": "within the bound of the true function",
}


def _row(raw):
    acc = raw["accuracy"]
    return Kernel(
        raw["name"], raw["function"], raw["id"], raw["family"], raw["job"],
        tuple(Array(a["name"], a["field"], a["role"], a["dtype"], a["checked"])
              for a in raw["arrays"]),
        tuple(Param(p["name"], p["field"], p["type"], p["usual"]) for p in raw["params"]),
        Accuracy(acc["cls"], acc["nan_bits_fixed"], acc["function"], acc["bound_ulp"],
                 acc["description"]))


_RAW_TABLE = _swath._table()
_TABLE = tuple(_row(raw) for raw in _RAW_TABLE)


def kernels():
    """The kernel table: one ``Kernel`` named tuple per row, in table order."""
    return list(_TABLE)


def _signature(row):
    """The signature of a row's function: the arrays it reads (a generator: n), then keywords."""
    reads = [a.name for a in row.arrays if a.role != "out"] or ["n"]
    keywords = [(p.name, p.usual) for p in row.params]
    keywords += [(f"{a.name}_window", None) for a in row.arrays if a.checked]
    keywords += [(name, None) for name in ("out", "threads", "range_size", "engine")]
    P = _inspect.Parameter
    return _inspect.Signature([P(name, P.POSITIONAL_OR_KEYWORD) for name in reads] +
                              [P(name, P.KEYWORD_ONLY, default=v) for name, v in keywords])


def _docstring(row, raw):
    """The row's text for people, its arrays and accuracy (with the accuracy measured over every
    input, where the checked-in exhaustive run has the kernel), and what every function takes."""
    def dtypes(role_test):
        return ", ".join(f"{a.name} ({a.dtype})" for a in row.arrays if role_test(a.role))

    reads = dtypes(lambda r: r != "out") or "no array: n elements, output[i] from the index i"
    writes = dtypes(lambda r: r != "in")
    several = sum(a.role != "in" for a in row.arrays) > 1
    lines = [
        f"{row.name} ({row.family}, id {row.id}): {raw['computes']}.",
        f"Reads {reads}; returns {writes}" + (" as a tuple, in this order." if several else "."),
    ]
    if raw["unlike_numpy"]:
        lines.append(f"Unlike NumPy: {raw['unlike_numpy']}.")
    lines.append(f"Accuracy: {row.accuracy.description}: {_CLASS_TEXT[row.accuracy.cls]}.")
    if row.name in _MEASURED:
        lines.append(_MEASURED[row.name])
    if row.params:
        lines.append("Parameters (keywords, with the table's usual values as defaults): " +
                     ", ".join(f"{p.name} ({p.type})" for p in row.params) + ".")
    if any(a.checked for a in row.arrays):
        lines.append("Checked buffers over the whole arrays; NAME_window=(min_index, max_index) "
                     "narrows one, and an index outside it raises swath.KernelAbort.")
    lines += [
        "",
        "Typed arrays and NumPy scalars are checked, never cast (TypeError); Python numbers and",
        "lists of them take the kernel's dtype where they fit it. Inputs broadcast; 0-d inputs",
        "give NumPy scalars; results keep the input's layout (order 'K'). Dask arrays give lazy",
        "Dask arrays (swath.dask.map). out= takes the array (a tuple for several) to write, of",
        "the result's dtype and shape, dense in any order of its axes; it may be the input",
        "itself where the element sizes match (in place), and may not otherwise overlap an",
        "input (ValueError). threads= (default: the engine's) and",
        "range_size= go to the engine; engine= runs on a swath.Engine instead of the module's.",
        "The GIL is released while the job runs.",
    ]
    return "\n".join(lines)


def _make_function(row, raw):
    # A Function of the native module: a call goes from Python straight to C++. Its signature
    # and docstring are attributes (inspect, help and Dask see the keywords).
    function = _swath._function(raw["index"])
    function.__signature__ = _signature(row)
    function.__text_signature__ = str(function.__signature__)
    function.__doc__ = _docstring(row, raw)
    return function


import builtins as _builtins

# Every kernel is swath.<name>; `from swath import *` leaves out the few whose names are Python
# builtins (abs, round, range), so that it never hides them.
for _kernel, _raw in zip(_TABLE, _RAW_TABLE):
    globals()[_kernel.function] = _make_function(_kernel, _raw)
    if not hasattr(_builtins, _kernel.function):
        __all__.append(_kernel.function)
del _kernel, _raw
