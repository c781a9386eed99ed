"""Swath's kernels over Dask arrays: each chunk is one call of the kernel's function.

The kernel functions work with Dask directly (``x.map_blocks(swath.gelu)``,
``dask.array.map_blocks(functools.partial(swath.clip, max_value=1.0), x)``); ``map`` also picks
the output dtypes from the kernel table and returns one Dask array per array the kernel writes::

    import swath.dask
    y = swath.dask.map(swath.gelu, x)                       # float32 chunks in, float32 out
    low, high = swath.dask.map("unpack_uint32_to_float_pair", words)

Each process runs its chunks on its own module engine (``swath.set_threads`` or
$SWATH_THREADS sets its size, once per worker).
"""

import dask.array as _da
import numpy as _np

import swath as _swath


def _row(kernel):
    """The table row of one of swath's kernel functions, a function name or a kernel name.

    A function is recognised by identity, never by its ``__name__``: ``np.exp`` or the builtin
    ``abs`` is not ``swath.exp`` or ``swath.abs``.
    """
    for row in _swath.kernels():
        if isinstance(kernel, str):
            if kernel in (row.function, row.name):
                return row
        elif kernel is getattr(_swath, row.function, None):
            return row
    if isinstance(kernel, str):
        raise ValueError(f"swath.dask.map: {kernel!r} names no Swath kernel")
    raise TypeError(f"swath.dask.map: {kernel!r} is not one of swath's kernel functions: pass "
                    "the function itself (swath.exp) or its name (\"exp\"), and its keywords "
                    "to map")


def map(kernel, *arrays, **params):  # noqa: A001 - the module's one verb, used as swath.dask.map
    """Apply a kernel chunk by chunk to Dask arrays of the kernel's input dtypes.

    ``kernel`` is one of swath's kernel functions (``swath.exp``; not ``np.exp``, nor a
    ``functools.partial``: pass its keywords here), its name (``"exp"``) or its kernel name
    (``"ExpKernel"``); ``arrays`` are the arrays it reads, in record order (anything
    ``dask.array.asarray`` takes). Several arrays are broadcast to one shape by NumPy's rules
    (ValueError here if they do not broadcast) and rechunked to the chunks of the first that
    has the whole shape, so that the kernel sees blocks of one shape. ``params`` are the
    function's keywords (its parameters, threads=, range_size=). Returns a Dask array of the
    output dtype, or a tuple of them in record order for a kernel that writes several arrays.
    Each chunk's outputs are made by the kernel's call on that chunk. A wrong dtype is a
    TypeError here, before anything is computed; an abort in any chunk raises
    swath.KernelAbort where the result is computed.
    """
    row = _row(kernel)
    function = getattr(_swath, row.function)
    reads = [a for a in row.arrays if a.role != "out"]
    writes = [a for a in row.arrays if a.role != "in"]
    if not reads:
        raise TypeError(f"swath.dask.map: {row.function} ({row.name}) reads no array: its values "
                        "come from the element index of one job, which chunks do not have")
    if len(arrays) != len(reads):
        raise TypeError(f"swath.dask.map: {row.function} ({row.name}) reads {len(reads)} "
                        f"array(s) ({', '.join(a.name for a in reads)}), not {len(arrays)}")
    arrays = [_da.asarray(a) for a in arrays]
    for array, info in zip(arrays, reads):
        if array.dtype.kind != info.dtype.kind or array.dtype.itemsize != info.dtype.itemsize:
            raise TypeError(f"swath.dask.map: {row.function} ({row.name}): {info.name} has dtype "
                            f"{array.dtype}, but the kernel reads {info.dtype} "
                            "(arrays are never cast)")
    if len(arrays) > 1:
        try:
            shape = _np.broadcast_shapes(*(a.shape for a in arrays))
        except ValueError as e:
            shapes = ", ".join(str(a.shape) for a in arrays)
            raise ValueError(f"swath.dask.map: {row.function} ({row.name}): the arrays' shapes "
                             f"{shapes} do not broadcast") from e
        # The chunks of the first array that has the whole shape, else of the first array.
        whole = next((a for a in arrays if a.shape == shape), arrays[0])
        chunks = _da.broadcast_to(whole, shape).chunks
        arrays = [_da.broadcast_to(a, shape).rechunk(chunks) for a in arrays]
    ndim = arrays[0].ndim
    if len(writes) == 1:
        dtype = writes[0].dtype
        return _da.map_blocks(function, *arrays, dtype=dtype,
                              meta=_np.empty((0,) * ndim, dtype), **params)
    signature = ",".join("()" for _ in reads) + "->(" + "),(".join("" for _ in writes) + ")"
    return tuple(_da.apply_gufunc(function, signature, *arrays,
                                  output_dtypes=tuple(a.dtype for a in writes), **params))
