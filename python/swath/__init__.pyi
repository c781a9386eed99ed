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

__all__ = [
    "Engine",
    "Error",
    "KernelAbort",
    "default_engine",
    "kernels",
    "set_threads",
    "neg",
    "square",
    "sqrt",
    "reciprocal",
    "rsqrt",
    "affine",
    "floor",
    "ceil",
    "trunc",
    "sign",
    "shrink",
    "clip",
    "log",
    "log2",
    "log10",
    "log1p",
    "exp",
    "expm1",
    "sin",
    "cos",
    "tan",
    "asin",
    "acos",
    "atan",
    "softplus",
    "hard_swish",
    "hard_sigmoid",
    "gelu",
    "erf",
    "celu",
    "thresholded_relu",
    "selu",
    "softsign",
    "elu",
    "sinh",
    "cosh",
    "asinh",
    "acosh",
    "atanh",
    "bitwise_not_int",
    "neg_int",
    "abs_int",
    "square_int",
    "sign_int",
    "logical_not_int",
    "affine_int",
    "cast_half_to_float",
    "cast_half_to_float_flush_denormals",
    "cast_float_to_half",
    "cast_double_to_float",
    "cast_uint64_to_int",
    "cast_int64_to_int",
    "cast_uint32_to_int",
    "cast_uint16_to_int",
    "cast_int16_to_int",
    "cast_uint8_to_int",
    "cast_int8_to_int",
    "cast_bool_to_int",
    "cast_float_to_int",
    "cast_int_to_float",
    "quantize_to_uint8",
    "dequantize_uint8",
    "is_nan",
    "is_inf",
    "range_int",
    "no_op_uint",
    "unpack_uint32_to_float_pair",
    "pack_float_pair_to_uint32",
]

@overload
def neg(input: _Scalar, *, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.float32:  # type: ignore[misc]
    """NegKernel (arith): −x: the sign bit inverted (NaN payloads kept).
    Reads input (float32); returns output (float32).
    Accuracy: exact.
    Measured over all 2^32 float32 inputs, scalar, avx2 and avx512 paths alike, against
    f(x) = -x: every finite result is exact."""
@overload
def neg(input: ArrayLike, *, out: NDArray[np.float32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.float32]:
    """NegKernel (arith): −x: the sign bit inverted (NaN payloads kept).
    Reads input (float32); returns output (float32).
    Accuracy: exact.
    Measured over all 2^32 float32 inputs, scalar, avx2 and avx512 paths alike, against
    f(x) = -x: every finite result is exact."""

@overload
def abs(input: _Scalar, *, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.float32:  # type: ignore[misc]
    """AbsKernel (arith): |x|: the sign bit cleared.
    Reads input (float32); returns output (float32).
    Accuracy: exact.
    Measured over all 2^32 float32 inputs, scalar, avx2 and avx512 paths alike, against
    f(x) = |x|: every finite result is exact."""
@overload
def abs(input: ArrayLike, *, out: NDArray[np.float32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.float32]:
    """AbsKernel (arith): |x|: the sign bit cleared.
    Reads input (float32); returns output (float32).
    Accuracy: exact.
    Measured over all 2^32 float32 inputs, scalar, avx2 and avx512 paths alike, against
    f(x) = |x|: every finite result is exact."""

@overload
def square(input: _Scalar, *, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.float32:  # type: ignore[misc]
    """SquareKernel (arith): x·x.
    Reads input (float32); returns output (float32).
    Accuracy: exact (NaN payload open).
    Measured over all 2^32 float32 inputs, scalar, avx2 and avx512 paths alike, against
    f(x) = x^2: relative error at most 1, at x = 1.40129846e-45 (result 0, true value
    1.96363739e-90); absolute error at most 1.01e+31, at x = 1.3835057e+19."""
@overload
def square(input: ArrayLike, *, out: NDArray[np.float32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.float32]:
    """SquareKernel (arith): x·x.
    Reads input (float32); returns output (float32).
    Accuracy: exact (NaN payload open).
    Measured over all 2^32 float32 inputs, scalar, avx2 and avx512 paths alike, against
    f(x) = x^2: relative error at most 1, at x = 1.40129846e-45 (result 0, true value
    1.96363739e-90); absolute error at most 1.01e+31, at x = 1.3835057e+19."""

@overload
def sqrt(input: _Scalar, *, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.float32:  # type: ignore[misc]
    """SqrtKernel (arith): √x, correctly rounded; √−0 = −0.
    Reads input (float32); returns output (float32).
    Accuracy: exact (NaN payload open).
    Measured over all 2^32 float32 inputs, scalar, avx2 and avx512 paths alike, against
    f(x) = sqrt(x): relative error at most 5.96e-08, at x = 1.17549449e-38 (result
    1.08420217e-19, true value 1.08420224e-19); absolute error at most 5.5e+11, at
    x = 3.40282347e+38."""
@overload
def sqrt(input: ArrayLike, *, out: NDArray[np.float32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.float32]:
    """SqrtKernel (arith): √x, correctly rounded; √−0 = −0.
    Reads input (float32); returns output (float32).
    Accuracy: exact (NaN payload open).
    Measured over all 2^32 float32 inputs, scalar, avx2 and avx512 paths alike, against
    f(x) = sqrt(x): relative error at most 5.96e-08, at x = 1.17549449e-38 (result
    1.08420217e-19, true value 1.08420224e-19); absolute error at most 5.5e+11, at
    x = 3.40282347e+38."""

@overload
def reciprocal(input: _Scalar, *, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.float32:  # type: ignore[misc]
    """ReciprocalKernel (arith): 1 / x.
    Reads input (float32); returns output (float32).
    Accuracy: exact (NaN payload open).
    Measured over all 2^32 float32 inputs, scalar, avx2 and avx512 paths alike, against f(x) = 1
    / x: relative error at most 2.38e-07, at x = 3.40282286e+38 (result 2.93873728e-39, true
    value 2.93873658e-39); absolute error at most 1.01e+31, at x = 3.91831497e-39."""
@overload
def reciprocal(input: ArrayLike, *, out: NDArray[np.float32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.float32]:
    """ReciprocalKernel (arith): 1 / x.
    Reads input (float32); returns output (float32).
    Accuracy: exact (NaN payload open).
    Measured over all 2^32 float32 inputs, scalar, avx2 and avx512 paths alike, against f(x) = 1
    / x: relative error at most 2.38e-07, at x = 3.40282286e+38 (result 2.93873728e-39, true
    value 2.93873658e-39); absolute error at most 1.01e+31, at x = 3.91831497e-39."""

@overload
def rsqrt(input: _Scalar, *, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.float32:  # type: ignore[misc]
    """RsqrtKernel (arith): 1 / √x: the rounded square root, then a rounded division.
    Reads input (float32); returns output (float32).
    Accuracy: exact (NaN payload open).
    Measured over all 2^32 float32 inputs, scalar, avx2 and avx512 paths alike, against f(x) = 1
    / sqrt(x): relative error at most 8.94e-08, at x = 4.70197712e-38 (result 4.61168657e+18,
    true value 4.61168616e+18); absolute error at most 5.98e+14, at x = 1.26116862e-44."""
@overload
def rsqrt(input: ArrayLike, *, out: NDArray[np.float32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.float32]:
    """RsqrtKernel (arith): 1 / √x: the rounded square root, then a rounded division.
    Reads input (float32); returns output (float32).
    Accuracy: exact (NaN payload open).
    Measured over all 2^32 float32 inputs, scalar, avx2 and avx512 paths alike, against f(x) = 1
    / sqrt(x): relative error at most 8.94e-08, at x = 4.70197712e-38 (result 4.61168657e+18,
    true value 4.61168616e+18); absolute error at most 5.98e+14, at x = 1.26116862e-44."""

@overload
def affine(input: _Scalar, *, alpha: float = 1.5, beta: float = 0.25, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.float32:  # type: ignore[misc]
    """AffineKernel (arith): beta + alpha·x, the product rounded first (never fused).
    Reads input (float32); returns output (float32).
    Accuracy: exact (NaN payload open).
    Measured over all 2^32 float32 inputs, scalar, avx2 and avx512 paths alike, against
    f(x) = alpha x + beta: relative error at most 1, at x = -0.166666672 (result 0, true value
    -7.4505806e-09); absolute error at most 1.01e+31, at x = 1.13427489e+38."""
@overload
def affine(input: ArrayLike, *, alpha: float = 1.5, beta: float = 0.25, out: NDArray[np.float32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.float32]:
    """AffineKernel (arith): beta + alpha·x, the product rounded first (never fused).
    Reads input (float32); returns output (float32).
    Accuracy: exact (NaN payload open).
    Measured over all 2^32 float32 inputs, scalar, avx2 and avx512 paths alike, against
    f(x) = alpha x + beta: relative error at most 1, at x = -0.166666672 (result 0, true value
    -7.4505806e-09); absolute error at most 1.01e+31, at x = 1.13427489e+38."""

@overload
def floor(input: _Scalar, *, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.float32:  # type: ignore[misc]
    """FloorKernel (arith): x rounded to an integral value toward −∞.
    Reads input (float32); returns output (float32).
    Accuracy: exact (NaN payload open).
    Measured over all 2^32 float32 inputs, scalar, avx2 and avx512 paths alike, against
    f(x) = floor(x): every finite result is exact."""
@overload
def floor(input: ArrayLike, *, out: NDArray[np.float32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.float32]:
    """FloorKernel (arith): x rounded to an integral value toward −∞.
    Reads input (float32); returns output (float32).
    Accuracy: exact (NaN payload open).
    Measured over all 2^32 float32 inputs, scalar, avx2 and avx512 paths alike, against
    f(x) = floor(x): every finite result is exact."""

@overload
def ceil(input: _Scalar, *, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.float32:  # type: ignore[misc]
    """CeilKernel (arith): x rounded to an integral value toward +∞.
    Reads input (float32); returns output (float32).
    Accuracy: exact (NaN payload open).
    Measured over all 2^32 float32 inputs, scalar, avx2 and avx512 paths alike, against
    f(x) = ceil(x): every finite result is exact."""
@overload
def ceil(input: ArrayLike, *, out: NDArray[np.float32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.float32]:
    """CeilKernel (arith): x rounded to an integral value toward +∞.
    Reads input (float32); returns output (float32).
    Accuracy: exact (NaN payload open).
    Measured over all 2^32 float32 inputs, scalar, avx2 and avx512 paths alike, against
    f(x) = ceil(x): every finite result is exact."""

@overload
def trunc(input: _Scalar, *, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.float32:  # type: ignore[misc]
    """TruncKernel (arith): x rounded to an integral value toward zero.
    Reads input (float32); returns output (float32).
    Accuracy: exact (NaN payload open).
    Measured over all 2^32 float32 inputs, scalar, avx2 and avx512 paths alike, against
    f(x) = trunc(x): every finite result is exact."""
@overload
def trunc(input: ArrayLike, *, out: NDArray[np.float32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.float32]:
    """TruncKernel (arith): x rounded to an integral value toward zero.
    Reads input (float32); returns output (float32).
    Accuracy: exact (NaN payload open).
    Measured over all 2^32 float32 inputs, scalar, avx2 and avx512 paths alike, against
    f(x) = trunc(x): every finite result is exact."""

@overload
def round(input: _Scalar, *, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.float32:  # type: ignore[misc]
    """RoundKernel (arith): x rounded to the nearest integral value, ties to even.
    Reads input (float32); returns output (float32).
    Accuracy: exact (NaN payload open).
    Measured over all 2^32 float32 inputs, scalar, avx2 and avx512 paths alike, against f(x) = x
    to the nearest integer, ties to even: every finite result is exact."""
@overload
def round(input: ArrayLike, *, out: NDArray[np.float32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.float32]:
    """RoundKernel (arith): x rounded to the nearest integral value, ties to even.
    Reads input (float32); returns output (float32).
    Accuracy: exact (NaN payload open).
    Measured over all 2^32 float32 inputs, scalar, avx2 and avx512 paths alike, against f(x) = x
    to the nearest integer, ties to even: every finite result is exact."""

@overload
def sign(input: _Scalar, *, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.float32:  # type: ignore[misc]
    """SignKernel (arith): +1 or −1 by the sign of x; +0 for ±0 and NaN.
    Reads input (float32); returns output (float32).
    Unlike NumPy: sign(nan) is +0, not NaN.
    Accuracy: exact.
    Measured over all 2^32 float32 inputs, scalar, avx2 and avx512 paths alike, against
    f(x) = sign(x): every finite result is exact."""
@overload
def sign(input: ArrayLike, *, out: NDArray[np.float32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.float32]:
    """SignKernel (arith): +1 or −1 by the sign of x; +0 for ±0 and NaN.
    Reads input (float32); returns output (float32).
    Unlike NumPy: sign(nan) is +0, not NaN.
    Accuracy: exact.
    Measured over all 2^32 float32 inputs, scalar, avx2 and avx512 paths alike, against
    f(x) = sign(x): every finite result is exact."""

@overload
def shrink(input: _Scalar, *, bias: float = 0.5, threshold: float = 1.0, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.float32:  # type: ignore[misc]
    """ShrinkKernel (arith): x + bias below −threshold, x − bias above threshold, else +0.
    Reads input (float32); returns output (float32).
    Accuracy: exact.
    Measured over all 2^32 float32 inputs, scalar, avx2 and avx512 paths alike, against f(x) = x
    -+ bias beyond +-threshold, else 0: relative error at most 5.96e-08, at x = 8388609 (result
    8388608, true value 8388608.5); absolute error at most 0.5, at x = 8388609."""
@overload
def shrink(input: ArrayLike, *, bias: float = 0.5, threshold: float = 1.0, out: NDArray[np.float32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.float32]:
    """ShrinkKernel (arith): x + bias below −threshold, x − bias above threshold, else +0.
    Reads input (float32); returns output (float32).
    Accuracy: exact.
    Measured over all 2^32 float32 inputs, scalar, avx2 and avx512 paths alike, against f(x) = x
    -+ bias beyond +-threshold, else 0: relative error at most 5.96e-08, at x = 8388609 (result
    8388608, true value 8388608.5); absolute error at most 0.5, at x = 8388609."""

@overload
def clip(input: _Scalar, *, min_value: float = 0.0, max_value: float = 6.0, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.float32:  # type: ignore[misc]
    """ClipKernel (arith): x limited to minValue from below, then to maxValue from above (NaN x gives minValue).
    Reads input (float32); returns output (float32).
    Unlike NumPy: a NaN x gives min_value, not NaN.
    Accuracy: exact.
    Measured over all 2^32 float32 inputs, scalar, avx2 and avx512 paths alike, against
    f(x) = min(max(x, minValue), maxValue): every finite result is exact."""
@overload
def clip(input: ArrayLike, *, min_value: float = 0.0, max_value: float = 6.0, out: NDArray[np.float32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.float32]:
    """ClipKernel (arith): x limited to minValue from below, then to maxValue from above (NaN x gives minValue).
    Reads input (float32); returns output (float32).
    Unlike NumPy: a NaN x gives min_value, not NaN.
    Accuracy: exact.
    Measured over all 2^32 float32 inputs, scalar, avx2 and avx512 paths alike, against
    f(x) = min(max(x, minValue), maxValue): every finite result is exact."""

@overload
def log(input: _Scalar, *, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.float32:  # type: ignore[misc]
    """LogKernel (exp_log): ln x.
    Reads input (float32); returns output (float32).
    Accuracy: within 3.5 ulp of log.
    Measured over all 2^32 float32 inputs, scalar, avx2 and avx512 paths alike, against
    f(x) = log(x): at most 1.7 ulp, at x = 0.736643672; relative error at most 1.66e-07, at
    x = 0.736643672 (result -0.305651039, true value -0.305650988)."""
@overload
def log(input: ArrayLike, *, out: NDArray[np.float32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.float32]:
    """LogKernel (exp_log): ln x.
    Reads input (float32); returns output (float32).
    Accuracy: within 3.5 ulp of log.
    Measured over all 2^32 float32 inputs, scalar, avx2 and avx512 paths alike, against
    f(x) = log(x): at most 1.7 ulp, at x = 0.736643672; relative error at most 1.66e-07, at
    x = 0.736643672 (result -0.305651039, true value -0.305650988)."""

@overload
def log2(input: _Scalar, *, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.float32:  # type: ignore[misc]
    """Log2Kernel (exp_log): log₂ x.
    Reads input (float32); returns output (float32).
    Accuracy: within 3.5 ulp of log2.
    Measured over all 2^32 float32 inputs, scalar, avx2 and avx512 paths alike, against
    f(x) = log2(x): at most 3.05 ulp, at x = 0.738241017; relative error at most 2.07e-07, at
    x = 0.738241017 (result -0.437836289, true value -0.437836199)."""
@overload
def log2(input: ArrayLike, *, out: NDArray[np.float32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.float32]:
    """Log2Kernel (exp_log): log₂ x.
    Reads input (float32); returns output (float32).
    Accuracy: within 3.5 ulp of log2.
    Measured over all 2^32 float32 inputs, scalar, avx2 and avx512 paths alike, against
    f(x) = log2(x): at most 3.05 ulp, at x = 0.738241017; relative error at most 2.07e-07, at
    x = 0.738241017 (result -0.437836289, true value -0.437836199)."""

@overload
def log10(input: _Scalar, *, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.float32:  # type: ignore[misc]
    """Log10Kernel (exp_log): log₁₀ x.
    Reads input (float32); returns output (float32).
    Accuracy: within 1.0 ulp of log10.
    Measured over all 2^32 float32 inputs, scalar, avx2 and avx512 paths alike, against
    f(x) = log10(x): at most 0.941 ulp, at x = 0.749973834; relative error at most 9.54e-08, at
    x = 0.738167763 (result -0.131844938, true value -0.131844925)."""
@overload
def log10(input: ArrayLike, *, out: NDArray[np.float32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.float32]:
    """Log10Kernel (exp_log): log₁₀ x.
    Reads input (float32); returns output (float32).
    Accuracy: within 1.0 ulp of log10.
    Measured over all 2^32 float32 inputs, scalar, avx2 and avx512 paths alike, against
    f(x) = log10(x): at most 0.941 ulp, at x = 0.749973834; relative error at most 9.54e-08, at
    x = 0.738167763 (result -0.131844938, true value -0.131844925)."""

@overload
def log1p(input: _Scalar, *, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.float32:  # type: ignore[misc]
    """Log1pKernel (exp_log): ln(1 + x): a six-term series where |x| < 1e-4, else ln of the rounded sum 1 + x, whose rounding leaves a relative error up to about 6e-4 just above 1e-4 (not accurate near 0); NaN for every x ≤ −1, −1 included.
    Reads input (float32); returns output (float32).
    Unlike NumPy: log1p(-1) is NaN, not -inf.
    Accuracy: steps (log).
    Measured over all 2^32 float32 inputs, scalar, avx2 and avx512 paths alike, against
    f(x) = log(1 + x): absolute error at most 4.09e-06, at x = 2.37398648e+38; relative error at
    most 0.000596, at x = 0.000100076199 (result 0.00010013079, true value 0.000100071191)."""
@overload
def log1p(input: ArrayLike, *, out: NDArray[np.float32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.float32]:
    """Log1pKernel (exp_log): ln(1 + x): a six-term series where |x| < 1e-4, else ln of the rounded sum 1 + x, whose rounding leaves a relative error up to about 6e-4 just above 1e-4 (not accurate near 0); NaN for every x ≤ −1, −1 included.
    Reads input (float32); returns output (float32).
    Unlike NumPy: log1p(-1) is NaN, not -inf.
    Accuracy: steps (log).
    Measured over all 2^32 float32 inputs, scalar, avx2 and avx512 paths alike, against
    f(x) = log(1 + x): absolute error at most 4.09e-06, at x = 2.37398648e+38; relative error at
    most 0.000596, at x = 0.000100076199 (result 0.00010013079, true value 0.000100071191)."""

@overload
def exp(input: _Scalar, *, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.float32:  # type: ignore[misc]
    """ExpKernel (exp_log): eˣ.
    Reads input (float32); returns output (float32).
    Accuracy: within 1.0 ulp of exp.
    Measured over all 2^32 float32 inputs, scalar, avx2 and avx512 paths alike, against
    f(x) = exp(x): at most 0.954 ulp, at x = -5.89105368; relative error at most 1, at
    x = -103.972084 (result 0, true value 7.00644355e-46)."""
@overload
def exp(input: ArrayLike, *, out: NDArray[np.float32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.float32]:
    """ExpKernel (exp_log): eˣ.
    Reads input (float32); returns output (float32).
    Accuracy: within 1.0 ulp of exp.
    Measured over all 2^32 float32 inputs, scalar, avx2 and avx512 paths alike, against
    f(x) = exp(x): at most 0.954 ulp, at x = -5.89105368; relative error at most 1, at
    x = -103.972084 (result 0, true value 7.00644355e-46)."""

@overload
def expm1(input: _Scalar, *, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.float32:  # type: ignore[misc]
    """Expm1Kernel (exp_log): eˣ − 1: a six-term series where |x| < 1e-5, else the rounded eˣ plus −1, which leaves a relative error up to about 6e-3 just above 1e-5 (not accurate near 0).
    Reads input (float32); returns output (float32).
    Accuracy: steps (exp).
    Measured over all 2^32 float32 inputs, scalar, avx2 and avx512 paths alike, against
    f(x) = exp(x) - 1: absolute error at most 1.72e+31, at x = 88.3782578; relative error at
    most 0.00592, at x = 1.0073134e-05 (result 1.00135803e-05, true value 1.00731848e-05)."""
@overload
def expm1(input: ArrayLike, *, out: NDArray[np.float32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.float32]:
    """Expm1Kernel (exp_log): eˣ − 1: a six-term series where |x| < 1e-5, else the rounded eˣ plus −1, which leaves a relative error up to about 6e-3 just above 1e-5 (not accurate near 0).
    Reads input (float32); returns output (float32).
    Accuracy: steps (exp).
    Measured over all 2^32 float32 inputs, scalar, avx2 and avx512 paths alike, against
    f(x) = exp(x) - 1: absolute error at most 1.72e+31, at x = 88.3782578; relative error at
    most 0.00592, at x = 1.0073134e-05 (result 1.00135803e-05, true value 1.00731848e-05)."""

@overload
def sin(input: _Scalar, *, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.float32:  # type: ignore[misc]
    """SinKernel (trig): sin x (radians, any finite size).
    Reads input (float32); returns output (float32).
    Accuracy: within 3.5 ulp of sin.
    Measured over all 2^32 float32 inputs, scalar, avx2 and avx512 paths alike, against
    f(x) = sin(x): at most 2.11 ulp, at x = 72185.9453; relative error at most 1.71e-07, at
    x = 67836.4062 (result 0.00391895371, true value 0.00391895437)."""
@overload
def sin(input: ArrayLike, *, out: NDArray[np.float32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.float32]:
    """SinKernel (trig): sin x (radians, any finite size).
    Reads input (float32); returns output (float32).
    Accuracy: within 3.5 ulp of sin.
    Measured over all 2^32 float32 inputs, scalar, avx2 and avx512 paths alike, against
    f(x) = sin(x): at most 2.11 ulp, at x = 72185.9453; relative error at most 1.71e-07, at
    x = 67836.4062 (result 0.00391895371, true value 0.00391895437)."""

@overload
def cos(input: _Scalar, *, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.float32:  # type: ignore[misc]
    """CosKernel (trig): cos x.
    Reads input (float32); returns output (float32).
    Accuracy: within 3.5 ulp of cos.
    Measured over all 2^32 float32 inputs, scalar, avx2 and avx512 paths alike, against
    f(x) = cos(x): at most 2.11 ulp, at x = 19669.5117; relative error at most 1.75e-07, at
    x = 69738.6484 (result -0.00391677627, true value -0.00391677696)."""
@overload
def cos(input: ArrayLike, *, out: NDArray[np.float32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.float32]:
    """CosKernel (trig): cos x.
    Reads input (float32); returns output (float32).
    Accuracy: within 3.5 ulp of cos.
    Measured over all 2^32 float32 inputs, scalar, avx2 and avx512 paths alike, against
    f(x) = cos(x): at most 2.11 ulp, at x = 19669.5117; relative error at most 1.75e-07, at
    x = 69738.6484 (result -0.00391677627, true value -0.00391677696)."""

@overload
def tan(input: _Scalar, *, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.float32:  # type: ignore[misc]
    """TanKernel (trig): tan x.
    Reads input (float32); returns output (float32).
    Accuracy: within 3.5 ulp of tan.
    Measured over all 2^32 float32 inputs, scalar, avx2 and avx512 paths alike, against
    f(x) = tan(x): at most 3.07 ulp, at x = 119997.836; relative error at most 1.87e-07, at
    x = 7.40689927e+14 (result 1.03128135, true value 1.03128155)."""
@overload
def tan(input: ArrayLike, *, out: NDArray[np.float32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.float32]:
    """TanKernel (trig): tan x.
    Reads input (float32); returns output (float32).
    Accuracy: within 3.5 ulp of tan.
    Measured over all 2^32 float32 inputs, scalar, avx2 and avx512 paths alike, against
    f(x) = tan(x): at most 3.07 ulp, at x = 119997.836; relative error at most 1.87e-07, at
    x = 7.40689927e+14 (result 1.03128135, true value 1.03128155)."""

@overload
def asin(input: _Scalar, *, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.float32:  # type: ignore[misc]
    """AsinKernel (trig): arcsin x.
    Reads input (float32); returns output (float32).
    Accuracy: within 3.5 ulp of asin.
    Measured over all 2^32 float32 inputs, scalar, avx2 and avx512 paths alike, against
    f(x) = asin(x): at most 2.35 ulp, at x = 0.500249088; relative error at most 2.67e-07, at
    x = 0.500249088 (result 0.523886561, true value 0.523886421)."""
@overload
def asin(input: ArrayLike, *, out: NDArray[np.float32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.float32]:
    """AsinKernel (trig): arcsin x.
    Reads input (float32); returns output (float32).
    Accuracy: within 3.5 ulp of asin.
    Measured over all 2^32 float32 inputs, scalar, avx2 and avx512 paths alike, against
    f(x) = asin(x): at most 2.35 ulp, at x = 0.500249088; relative error at most 2.67e-07, at
    x = 0.500249088 (result 0.523886561, true value 0.523886421)."""

@overload
def acos(input: _Scalar, *, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.float32:  # type: ignore[misc]
    """AcosKernel (trig): arccos x.
    Reads input (float32); returns output (float32).
    Accuracy: within 3.5 ulp of acos.
    Measured over all 2^32 float32 inputs, scalar, avx2 and avx512 paths alike, against
    f(x) = acos(x): at most 1.26 ulp, at x = -0.500427961; relative error at most 1.44e-07, at
    x = -0.500427961 (result 2.09488964, true value 2.09488934)."""
@overload
def acos(input: ArrayLike, *, out: NDArray[np.float32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.float32]:
    """AcosKernel (trig): arccos x.
    Reads input (float32); returns output (float32).
    Accuracy: within 3.5 ulp of acos.
    Measured over all 2^32 float32 inputs, scalar, avx2 and avx512 paths alike, against
    f(x) = acos(x): at most 1.26 ulp, at x = -0.500427961; relative error at most 1.44e-07, at
    x = -0.500427961 (result 2.09488964, true value 2.09488934)."""

@overload
def atan(input: _Scalar, *, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.float32:  # type: ignore[misc]
    """AtanKernel (trig): arctan x.
    Reads input (float32); returns output (float32).
    Accuracy: within 3.5 ulp of atan.
    Measured over all 2^32 float32 inputs, scalar, avx2 and avx512 paths alike, against
    f(x) = atan(x): at most 1.57 ulp, at x = 1.07112741; relative error at most 1.26e-07, at
    x = 1.8279804 (result 1.07021928, true value 1.07021941)."""
@overload
def atan(input: ArrayLike, *, out: NDArray[np.float32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.float32]:
    """AtanKernel (trig): arctan x.
    Reads input (float32); returns output (float32).
    Accuracy: within 3.5 ulp of atan.
    Measured over all 2^32 float32 inputs, scalar, avx2 and avx512 paths alike, against
    f(x) = atan(x): at most 1.57 ulp, at x = 1.07112741; relative error at most 1.26e-07, at
    x = 1.8279804 (result 1.07021928, true value 1.07021941)."""

@overload
def softplus(input: _Scalar, *, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.float32:  # type: ignore[misc]
    """SoftplusKernel (activation): max(x, 0) + ln(1 + e^−|x|).
    Reads input (float32); returns output (float32).
    Accuracy: steps (exp log).
    Measured over all 2^32 float32 inputs, scalar, avx2 and avx512 paths alike, against
    f(x) = log(1 + exp(x)): absolute error at most 5.36e-07, at x = 14.4383078; relative error
    at most 1, at x = -16.6355324 (result 0, true value 5.96046403e-08)."""
@overload
def softplus(input: ArrayLike, *, out: NDArray[np.float32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.float32]:
    """SoftplusKernel (activation): max(x, 0) + ln(1 + e^−|x|).
    Reads input (float32); returns output (float32).
    Accuracy: steps (exp log).
    Measured over all 2^32 float32 inputs, scalar, avx2 and avx512 paths alike, against
    f(x) = log(1 + exp(x)): absolute error at most 5.36e-07, at x = 14.4383078; relative error
    at most 1, at x = -16.6355324 (result 0, true value 5.96046403e-08)."""

@overload
def hard_swish(input: _Scalar, *, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.float32:  # type: ignore[misc]
    """HardSwishKernel (activation): x · clamp(x·0.16666667 + 0.5, 0, 1).
    Reads input (float32); returns output (float32).
    Accuracy: exact (NaN payload open).
    Measured over all 2^32 float32 inputs, scalar, avx2 and avx512 paths alike, against f(x) = x
    clamp(x / 6 + 1/2, 0, 1): relative error at most 1, at x = 1.40129846e-45 (result 0, true
    value 7.00649232e-46); absolute error at most 2.38e-07, at x = 2.99999905."""
@overload
def hard_swish(input: ArrayLike, *, out: NDArray[np.float32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.float32]:
    """HardSwishKernel (activation): x · clamp(x·0.16666667 + 0.5, 0, 1).
    Reads input (float32); returns output (float32).
    Accuracy: exact (NaN payload open).
    Measured over all 2^32 float32 inputs, scalar, avx2 and avx512 paths alike, against f(x) = x
    clamp(x / 6 + 1/2, 0, 1): relative error at most 1, at x = 1.40129846e-45 (result 0, true
    value 7.00649232e-46); absolute error at most 2.38e-07, at x = 2.99999905."""

@overload
def hard_sigmoid(input: _Scalar, *, alpha: float = 0.2, beta: float = 0.5, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.float32:  # type: ignore[misc]
    """HardSigmoidKernel (activation): clamp(alpha·x + beta, 0, 1).
    Reads input (float32); returns output (float32).
    Accuracy: exact (NaN payload open).
    Measured over all 2^32 float32 inputs, scalar, avx2 and avx512 paths alike, against
    f(x) = clamp(alpha x + beta, 0, 1): relative error at most 0.259, at x = -2.49999976 (result
    2.98023224e-08, true value 4.02331359e-08); absolute error at most 4.4e-08, at
    x = 1.25000036."""
@overload
def hard_sigmoid(input: ArrayLike, *, alpha: float = 0.2, beta: float = 0.5, out: NDArray[np.float32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.float32]:
    """HardSigmoidKernel (activation): clamp(alpha·x + beta, 0, 1).
    Reads input (float32); returns output (float32).
    Accuracy: exact (NaN payload open).
    Measured over all 2^32 float32 inputs, scalar, avx2 and avx512 paths alike, against
    f(x) = clamp(alpha x + beta, 0, 1): relative error at most 0.259, at x = -2.49999976 (result
    2.98023224e-08, true value 4.02331359e-08); absolute error at most 4.4e-08, at
    x = 1.25000036."""

@overload
def gelu(input: _Scalar, *, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.float32:  # type: ignore[misc]
    """GeluKernel (activation): 0.5 · x · (1 + erf(x/√2)).
    Reads input (float32); returns output (float32).
    Accuracy: steps (exp).
    Measured over all 2^32 float32 inputs, scalar, avx2 and avx512 paths alike, against
    f(x) = x/2 (1 + erf(x / sqrt 2)): absolute error at most 4.68e-07, at x = 3.12775803;
    relative error at most 1.01, at x = -5.54304028 (result -1.65195473e-07, true value
    -8.23874415e-08)."""
@overload
def gelu(input: ArrayLike, *, out: NDArray[np.float32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.float32]:
    """GeluKernel (activation): 0.5 · x · (1 + erf(x/√2)).
    Reads input (float32); returns output (float32).
    Accuracy: steps (exp).
    Measured over all 2^32 float32 inputs, scalar, avx2 and avx512 paths alike, against
    f(x) = x/2 (1 + erf(x / sqrt 2)): absolute error at most 4.68e-07, at x = 3.12775803;
    relative error at most 1.01, at x = -5.54304028 (result -1.65195473e-07, true value
    -8.23874415e-08)."""

@overload
def erf(input: _Scalar, *, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.float32:  # type: ignore[misc]
    """ErfKernel (activation): erf x by the Abramowitz and Stegun 7.1.26 form, 1 − (a₁t + … + a₅t⁵)·e^(−x²) with t = 1/(1 + 0.3275911·|x|), the sign of x put back: absolute error up to about 1.5e-7 by the form, and 0 for |x| below about 1.8e-7.
    Reads input (float32); returns output (float32).
    Unlike NumPy: erf of |x| below about 1.8e-7 is 0, not x·2/√π.
    Accuracy: steps (exp).
    Measured over all 2^32 float32 inputs, scalar, avx2 and avx512 paths alike, against
    f(x) = erf(x): absolute error at most 6.88e-07, at x = 0.0308043938; relative error at
    most 1, at x = 1.40129846e-45 (result 0, true value 1.58119599e-45)."""
@overload
def erf(input: ArrayLike, *, out: NDArray[np.float32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.float32]:
    """ErfKernel (activation): erf x by the Abramowitz and Stegun 7.1.26 form, 1 − (a₁t + … + a₅t⁵)·e^(−x²) with t = 1/(1 + 0.3275911·|x|), the sign of x put back: absolute error up to about 1.5e-7 by the form, and 0 for |x| below about 1.8e-7.
    Reads input (float32); returns output (float32).
    Unlike NumPy: erf of |x| below about 1.8e-7 is 0, not x·2/√π.
    Accuracy: steps (exp).
    Measured over all 2^32 float32 inputs, scalar, avx2 and avx512 paths alike, against
    f(x) = erf(x): absolute error at most 6.88e-07, at x = 0.0308043938; relative error at
    most 1, at x = 1.40129846e-45 (result 0, true value 1.58119599e-45)."""

@overload
def celu(input: _Scalar, *, alpha: float = 1.0, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.float32:  # type: ignore[misc]
    """CeluKernel (activation): max(x, 0) + min(alpha·(e^(x/alpha) − 1), 0).
    Reads input (float32); returns output (float32).
    Accuracy: steps (exp).
    Measured over all 2^32 float32 inputs, scalar, avx2 and avx512 paths alike, against
    f(x) = max(x, 0) + min(alpha (exp(x / alpha) - 1), 0): absolute error at most 5.21e-08, at
    x = -0.346218109; relative error at most 1, at x = -1.40129846e-45 (result 0, true value
    -1.40129846e-45)."""
@overload
def celu(input: ArrayLike, *, alpha: float = 1.0, out: NDArray[np.float32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.float32]:
    """CeluKernel (activation): max(x, 0) + min(alpha·(e^(x/alpha) − 1), 0).
    Reads input (float32); returns output (float32).
    Accuracy: steps (exp).
    Measured over all 2^32 float32 inputs, scalar, avx2 and avx512 paths alike, against
    f(x) = max(x, 0) + min(alpha (exp(x / alpha) - 1), 0): absolute error at most 5.21e-08, at
    x = -0.346218109; relative error at most 1, at x = -1.40129846e-45 (result 0, true value
    -1.40129846e-45)."""

@overload
def thresholded_relu(input: _Scalar, *, alpha: float = 1.0, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.float32:  # type: ignore[misc]
    """ThresholdedReluKernel (activation): x if x > alpha, else +0.
    Reads input (float32); returns output (float32).
    Accuracy: exact.
    Measured over all 2^32 float32 inputs, scalar, avx2 and avx512 paths alike, against f(x) = x
    > alpha ? x : 0: every finite result is exact."""
@overload
def thresholded_relu(input: ArrayLike, *, alpha: float = 1.0, out: NDArray[np.float32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.float32]:
    """ThresholdedReluKernel (activation): x if x > alpha, else +0.
    Reads input (float32); returns output (float32).
    Accuracy: exact.
    Measured over all 2^32 float32 inputs, scalar, avx2 and avx512 paths alike, against f(x) = x
    > alpha ? x : 0: every finite result is exact."""

@overload
def selu(input: _Scalar, *, alpha: float = 1.6732632, gamma: float = 1.050701, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.float32:  # type: ignore[misc]
    """SeluKernel (activation): gamma·x for x > 0, else gamma·(alpha·eˣ − alpha).
    Reads input (float32); returns output (float32).
    Accuracy: steps (exp).
    Measured over all 2^32 float32 inputs, scalar, avx2 and avx512 paths alike, against
    f(x) = gamma (x > 0 ? x : alpha (exp(x) - 1)): absolute error at most 1.01e+31, at
    x = 2.55211775e+38; relative error at most 1.39, at x = -2.98023259e-08 (result
    -1.25253322e-07, true value -5.2395449e-08)."""
@overload
def selu(input: ArrayLike, *, alpha: float = 1.6732632, gamma: float = 1.050701, out: NDArray[np.float32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.float32]:
    """SeluKernel (activation): gamma·x for x > 0, else gamma·(alpha·eˣ − alpha).
    Reads input (float32); returns output (float32).
    Accuracy: steps (exp).
    Measured over all 2^32 float32 inputs, scalar, avx2 and avx512 paths alike, against
    f(x) = gamma (x > 0 ? x : alpha (exp(x) - 1)): absolute error at most 1.01e+31, at
    x = 2.55211775e+38; relative error at most 1.39, at x = -2.98023259e-08 (result
    -1.25253322e-07, true value -5.2395449e-08)."""

@overload
def softsign(input: _Scalar, *, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.float32:  # type: ignore[misc]
    """SoftsignKernel (activation): x / (|x| + 1).
    Reads input (float32); returns output (float32).
    Accuracy: exact (NaN payload open).
    Measured over all 2^32 float32 inputs, scalar, avx2 and avx512 paths alike, against f(x) = x
    / (1 + |x|): relative error at most 1.19e-07, at x = 1.00109208 (result 0.50027293, true
    value 0.50027287); absolute error at most 8.94e-08, at x = 2047.37488."""
@overload
def softsign(input: ArrayLike, *, out: NDArray[np.float32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.float32]:
    """SoftsignKernel (activation): x / (|x| + 1).
    Reads input (float32); returns output (float32).
    Accuracy: exact (NaN payload open).
    Measured over all 2^32 float32 inputs, scalar, avx2 and avx512 paths alike, against f(x) = x
    / (1 + |x|): relative error at most 1.19e-07, at x = 1.00109208 (result 0.50027293, true
    value 0.50027287); absolute error at most 8.94e-08, at x = 2047.37488."""

@overload
def elu(input: _Scalar, *, alpha: float = 1.0, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.float32:  # type: ignore[misc]
    """EluKernel (activation): x for x > 0, else alpha·(eˣ − 1).
    Reads input (float32); returns output (float32).
    Accuracy: steps (exp).
    Measured over all 2^32 float32 inputs, scalar, avx2 and avx512 paths alike, against f(x) = x
    > 0 ? x : alpha (exp(x) - 1): absolute error at most 5.21e-08, at x = -0.346218109; relative
    error at most 1, at x = -1.40129846e-45 (result 0, true value -1.40129846e-45)."""
@overload
def elu(input: ArrayLike, *, alpha: float = 1.0, out: NDArray[np.float32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.float32]:
    """EluKernel (activation): x for x > 0, else alpha·(eˣ − 1).
    Reads input (float32); returns output (float32).
    Accuracy: steps (exp).
    Measured over all 2^32 float32 inputs, scalar, avx2 and avx512 paths alike, against f(x) = x
    > 0 ? x : alpha (exp(x) - 1): absolute error at most 5.21e-08, at x = -0.346218109; relative
    error at most 1, at x = -1.40129846e-45 (result 0, true value -1.40129846e-45)."""

@overload
def sinh(input: _Scalar, *, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.float32:  # type: ignore[misc]
    """SinhKernel (hyperbolic): sinh x.
    Reads input (float32); returns output (float32).
    Accuracy: within 3 ulp of sinh.
    Measured over all 2^32 float32 inputs, scalar, avx2 and avx512 paths alike, against
    f(x) = sinh(x): at most 2.07 ulp, at x = 8.96464539; relative error at most 1.36e-07, at
    x = 8.81993198 (result 3383.90161, true value 3383.90207)."""
@overload
def sinh(input: ArrayLike, *, out: NDArray[np.float32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.float32]:
    """SinhKernel (hyperbolic): sinh x.
    Reads input (float32); returns output (float32).
    Accuracy: within 3 ulp of sinh.
    Measured over all 2^32 float32 inputs, scalar, avx2 and avx512 paths alike, against
    f(x) = sinh(x): at most 2.07 ulp, at x = 8.96464539; relative error at most 1.36e-07, at
    x = 8.81993198 (result 3383.90161, true value 3383.90207)."""

@overload
def cosh(input: _Scalar, *, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.float32:  # type: ignore[misc]
    """CoshKernel (hyperbolic): cosh x.
    Reads input (float32); returns output (float32).
    Accuracy: within 3 ulp of cosh.
    Measured over all 2^32 float32 inputs, scalar, avx2 and avx512 paths alike, against
    f(x) = cosh(x): at most 2.05 ulp, at x = 9.00623417; relative error at most 1.76e-07, at
    x = 8.32375622 (result 2060.3042, true value 2060.30456)."""
@overload
def cosh(input: ArrayLike, *, out: NDArray[np.float32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.float32]:
    """CoshKernel (hyperbolic): cosh x.
    Reads input (float32); returns output (float32).
    Accuracy: within 3 ulp of cosh.
    Measured over all 2^32 float32 inputs, scalar, avx2 and avx512 paths alike, against
    f(x) = cosh(x): at most 2.05 ulp, at x = 9.00623417; relative error at most 1.76e-07, at
    x = 8.32375622 (result 2060.3042, true value 2060.30456)."""

@overload
def asinh(input: _Scalar, *, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.float32:  # type: ignore[misc]
    """AsinhKernel (hyperbolic): arsinh x.
    Reads input (float32); returns output (float32).
    Accuracy: within 3 ulp of asinh.
    Measured over all 2^32 float32 inputs, scalar, avx2 and avx512 paths alike, against
    f(x) = asinh(x): at most 1.06 ulp, at x = 1.86569309; relative error at most 9.66e-08, at
    x = 1.53276753 (result 1.21280289, true value 1.212803)."""
@overload
def asinh(input: ArrayLike, *, out: NDArray[np.float32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.float32]:
    """AsinhKernel (hyperbolic): arsinh x.
    Reads input (float32); returns output (float32).
    Accuracy: within 3 ulp of asinh.
    Measured over all 2^32 float32 inputs, scalar, avx2 and avx512 paths alike, against
    f(x) = asinh(x): at most 1.06 ulp, at x = 1.86569309; relative error at most 9.66e-08, at
    x = 1.53276753 (result 1.21280289, true value 1.212803)."""

@overload
def acosh(input: _Scalar, *, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.float32:  # type: ignore[misc]
    """AcoshKernel (hyperbolic): arcosh x (NaN below 1).
    Reads input (float32); returns output (float32).
    Accuracy: within 3 ulp of acosh.
    Measured over all 2^32 float32 inputs, scalar, avx2 and avx512 paths alike, against
    f(x) = acosh(x): at most 1.04 ulp, at x = 2.07677245; relative error at most 9.64e-08, at
    x = 1.82269895 (result 1.20794058, true value 1.20794069)."""
@overload
def acosh(input: ArrayLike, *, out: NDArray[np.float32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.float32]:
    """AcoshKernel (hyperbolic): arcosh x (NaN below 1).
    Reads input (float32); returns output (float32).
    Accuracy: within 3 ulp of acosh.
    Measured over all 2^32 float32 inputs, scalar, avx2 and avx512 paths alike, against
    f(x) = acosh(x): at most 1.04 ulp, at x = 2.07677245; relative error at most 9.64e-08, at
    x = 1.82269895 (result 1.20794058, true value 1.20794069)."""

@overload
def atanh(input: _Scalar, *, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.float32:  # type: ignore[misc]
    """AtanhKernel (hyperbolic): artanh x (±∞ at ±1, NaN beyond).
    Reads input (float32); returns output (float32).
    Accuracy: within 3 ulp of atanh.
    Measured over all 2^32 float32 inputs, scalar, avx2 and avx512 paths alike, against
    f(x) = atanh(x): at most 1.48 ulp, at x = 0.598670661; relative error at most 1.33e-07, at
    x = 0.550585449 (result 0.619220972, true value 0.619221054)."""
@overload
def atanh(input: ArrayLike, *, out: NDArray[np.float32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.float32]:
    """AtanhKernel (hyperbolic): artanh x (±∞ at ±1, NaN beyond).
    Reads input (float32); returns output (float32).
    Accuracy: within 3 ulp of atanh.
    Measured over all 2^32 float32 inputs, scalar, avx2 and avx512 paths alike, against
    f(x) = atanh(x): at most 1.48 ulp, at x = 0.598670661; relative error at most 1.33e-07, at
    x = 0.550585449 (result 0.619220972, true value 0.619221054)."""

@overload
def bitwise_not_int(input: _Scalar, *, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.int32:  # type: ignore[misc]
    """BitwiseNotIntKernel (integer): ~x, every bit inverted.
    Reads input (int32); returns output (int32).
    Accuracy: exact."""
@overload
def bitwise_not_int(input: ArrayLike, *, out: NDArray[np.int32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.int32]:
    """BitwiseNotIntKernel (integer): ~x, every bit inverted.
    Reads input (int32); returns output (int32).
    Accuracy: exact."""

@overload
def neg_int(input: _Scalar, *, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.int32:  # type: ignore[misc]
    """NegIntKernel (integer): −x, wrapping (−2³¹ stays −2³¹).
    Reads input (int32); returns output (int32).
    Accuracy: exact."""
@overload
def neg_int(input: ArrayLike, *, out: NDArray[np.int32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.int32]:
    """NegIntKernel (integer): −x, wrapping (−2³¹ stays −2³¹).
    Reads input (int32); returns output (int32).
    Accuracy: exact."""

@overload
def abs_int(input: _Scalar, *, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.int32:  # type: ignore[misc]
    """AbsIntKernel (integer): |x|, wrapping (−2³¹ stays −2³¹).
    Reads input (int32); returns output (int32).
    Accuracy: exact."""
@overload
def abs_int(input: ArrayLike, *, out: NDArray[np.int32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.int32]:
    """AbsIntKernel (integer): |x|, wrapping (−2³¹ stays −2³¹).
    Reads input (int32); returns output (int32).
    Accuracy: exact."""

@overload
def square_int(input: _Scalar, *, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.int32:  # type: ignore[misc]
    """SquareIntKernel (integer): x·x, the low 32 bits.
    Reads input (int32); returns output (int32).
    Accuracy: exact."""
@overload
def square_int(input: ArrayLike, *, out: NDArray[np.int32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.int32]:
    """SquareIntKernel (integer): x·x, the low 32 bits.
    Reads input (int32); returns output (int32).
    Accuracy: exact."""

@overload
def sign_int(input: _Scalar, *, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.int32:  # type: ignore[misc]
    """SignIntKernel (integer): 1, −1 or 0 by the sign of x.
    Reads input (int32); returns output (int32).
    Accuracy: exact."""
@overload
def sign_int(input: ArrayLike, *, out: NDArray[np.int32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.int32]:
    """SignIntKernel (integer): 1, −1 or 0 by the sign of x.
    Reads input (int32); returns output (int32).
    Accuracy: exact."""

@overload
def logical_not_int(input: _Scalar, *, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.int32:  # type: ignore[misc]
    """LogicalNotIntKernel (integer): 1 if x is 0, else 0.
    Reads input (int32); returns output (int32).
    Accuracy: exact."""
@overload
def logical_not_int(input: ArrayLike, *, out: NDArray[np.int32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.int32]:
    """LogicalNotIntKernel (integer): 1 if x is 0, else 0.
    Reads input (int32); returns output (int32).
    Accuracy: exact."""

@overload
def affine_int(input: _Scalar, *, alpha: int = 3, beta: int = -7, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.int32:  # type: ignore[misc]
    """AffineIntKernel (integer): alpha·x + beta, wrapping.
    Reads input (int32); returns output (int32).
    Accuracy: exact."""
@overload
def affine_int(input: ArrayLike, *, alpha: int = 3, beta: int = -7, out: NDArray[np.int32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.int32]:
    """AffineIntKernel (integer): alpha·x + beta, wrapping.
    Reads input (int32); returns output (int32).
    Accuracy: exact."""

@overload
def cast_half_to_float(input: _Scalar, *, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.float32:  # type: ignore[misc]
    """CastHalfToFloatKernel (convert): the half x as a float, exactly.
    Reads input (float16); returns output (float32).
    Accuracy: exact (NaN payload open)."""
@overload
def cast_half_to_float(input: ArrayLike, *, out: NDArray[np.float32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.float32]:
    """CastHalfToFloatKernel (convert): the half x as a float, exactly.
    Reads input (float16); returns output (float32).
    Accuracy: exact (NaN payload open)."""

@overload
def cast_half_to_float_flush_denormals(input: _Scalar, *, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.float32:  # type: ignore[misc]
    """CastHalfToFloatFlushDenormalsKernel (convert): the half x as a float, exactly; it flushes subnormal float results to +0, which an exact conversion never gives (a subnormal half is a normal float), so it equals CastHalfToFloatKernel.
    Reads input (float16); returns output (float32).
    Accuracy: exact (NaN payload open)."""
@overload
def cast_half_to_float_flush_denormals(input: ArrayLike, *, out: NDArray[np.float32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.float32]:
    """CastHalfToFloatFlushDenormalsKernel (convert): the half x as a float, exactly; it flushes subnormal float results to +0, which an exact conversion never gives (a subnormal half is a normal float), so it equals CastHalfToFloatKernel.
    Reads input (float16); returns output (float32).
    Accuracy: exact (NaN payload open)."""

@overload
def cast_float_to_half(input: _Scalar, *, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.float16:  # type: ignore[misc]
    """CastFloatToHalfKernel (convert): x rounded to the nearest half, clamped to ±65504; a subnormal float gives 0.
    Reads input (float32); returns output (float16).
    Unlike NumPy: values beyond ±65504 clamp to ±65504 instead of becoming infinite; subnormal floats give 0.
    Accuracy: exact (NaN payload open).
    Measured over all 2^32 float32 inputs, scalar, avx2 and avx512 paths alike, against
    f(x) = x: relative error at most 1, at x = 1.40129846e-45 (result 0, true value
    1.40129846e-45); absolute error at most 3.4e+38, at x = 3.40282347e+38."""
@overload
def cast_float_to_half(input: ArrayLike, *, out: NDArray[np.float16] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.float16]:
    """CastFloatToHalfKernel (convert): x rounded to the nearest half, clamped to ±65504; a subnormal float gives 0.
    Reads input (float32); returns output (float16).
    Unlike NumPy: values beyond ±65504 clamp to ±65504 instead of becoming infinite; subnormal floats give 0.
    Accuracy: exact (NaN payload open).
    Measured over all 2^32 float32 inputs, scalar, avx2 and avx512 paths alike, against
    f(x) = x: relative error at most 1, at x = 1.40129846e-45 (result 0, true value
    1.40129846e-45); absolute error at most 3.4e+38, at x = 3.40282347e+38."""

@overload
def cast_double_to_float(input: _Scalar, *, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.float32:  # type: ignore[misc]
    """CastDoubleToFloatKernel (convert): x clamped to [−2³¹, 2³¹ − 1], then rounded to the nearest float.
    Reads input (float64); returns output (float32).
    Unlike NumPy: x is clamped to the int32 range first: 1e10 gives 2147483648, not 1e10.
    Accuracy: exact (NaN payload open)."""
@overload
def cast_double_to_float(input: ArrayLike, *, out: NDArray[np.float32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.float32]:
    """CastDoubleToFloatKernel (convert): x clamped to [−2³¹, 2³¹ − 1], then rounded to the nearest float.
    Reads input (float64); returns output (float32).
    Unlike NumPy: x is clamped to the int32 range first: 1e10 gives 2147483648, not 1e10.
    Accuracy: exact (NaN payload open)."""

@overload
def cast_uint64_to_int(input: _Scalar, *, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.int32:  # type: ignore[misc]
    """CastUInt64ToIntKernel (convert): x, saturated at 2³¹ − 1.
    Reads input (uint64); returns output (int32).
    Accuracy: exact."""
@overload
def cast_uint64_to_int(input: ArrayLike, *, out: NDArray[np.int32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.int32]:
    """CastUInt64ToIntKernel (convert): x, saturated at 2³¹ − 1.
    Reads input (uint64); returns output (int32).
    Accuracy: exact."""

@overload
def cast_int64_to_int(input: _Scalar, *, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.int32:  # type: ignore[misc]
    """CastInt64ToIntKernel (convert): x, saturated at −2³¹ and 2³¹ − 1.
    Reads input (int64); returns output (int32).
    Accuracy: exact."""
@overload
def cast_int64_to_int(input: ArrayLike, *, out: NDArray[np.int32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.int32]:
    """CastInt64ToIntKernel (convert): x, saturated at −2³¹ and 2³¹ − 1.
    Reads input (int64); returns output (int32).
    Accuracy: exact."""

@overload
def cast_uint32_to_int(input: _Scalar, *, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.int32:  # type: ignore[misc]
    """CastUInt32ToIntKernel (convert): x, saturated at 2³¹ − 1.
    Reads input (uint32); returns output (int32).
    Accuracy: exact."""
@overload
def cast_uint32_to_int(input: ArrayLike, *, out: NDArray[np.int32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.int32]:
    """CastUInt32ToIntKernel (convert): x, saturated at 2³¹ − 1.
    Reads input (uint32); returns output (int32).
    Accuracy: exact."""

@overload
def cast_uint16_to_int(input: _Scalar, *, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.int32:  # type: ignore[misc]
    """CastUInt16ToIntKernel (convert): x, zero-extended.
    Reads input (uint16); returns output (int32).
    Accuracy: exact."""
@overload
def cast_uint16_to_int(input: ArrayLike, *, out: NDArray[np.int32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.int32]:
    """CastUInt16ToIntKernel (convert): x, zero-extended.
    Reads input (uint16); returns output (int32).
    Accuracy: exact."""

@overload
def cast_int16_to_int(input: _Scalar, *, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.int32:  # type: ignore[misc]
    """CastInt16ToIntKernel (convert): x, sign-extended.
    Reads input (int16); returns output (int32).
    Accuracy: exact."""
@overload
def cast_int16_to_int(input: ArrayLike, *, out: NDArray[np.int32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.int32]:
    """CastInt16ToIntKernel (convert): x, sign-extended.
    Reads input (int16); returns output (int32).
    Accuracy: exact."""

@overload
def cast_uint8_to_int(input: _Scalar, *, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.int32:  # type: ignore[misc]
    """CastUInt8ToIntKernel (convert): x, zero-extended.
    Reads input (uint8); returns output (int32).
    Accuracy: exact."""
@overload
def cast_uint8_to_int(input: ArrayLike, *, out: NDArray[np.int32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.int32]:
    """CastUInt8ToIntKernel (convert): x, zero-extended.
    Reads input (uint8); returns output (int32).
    Accuracy: exact."""

@overload
def cast_int8_to_int(input: _Scalar, *, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.int32:  # type: ignore[misc]
    """CastInt8ToIntKernel (convert): x, sign-extended.
    Reads input (int8); returns output (int32).
    Accuracy: exact."""
@overload
def cast_int8_to_int(input: ArrayLike, *, out: NDArray[np.int32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.int32]:
    """CastInt8ToIntKernel (convert): x, sign-extended.
    Reads input (int8); returns output (int32).
    Accuracy: exact."""

@overload
def cast_bool_to_int(input: _Scalar, *, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.int32:  # type: ignore[misc]
    """CastBoolToIntKernel (convert): 1 for a non-zero byte, else 0.
    Reads input (bool_); returns output (int32).
    Accuracy: exact."""
@overload
def cast_bool_to_int(input: ArrayLike, *, out: NDArray[np.int32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.int32]:
    """CastBoolToIntKernel (convert): 1 for a non-zero byte, else 0.
    Reads input (bool_); returns output (int32).
    Accuracy: exact."""

@overload
def cast_float_to_int(input: _Scalar, *, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.int32:  # type: ignore[misc]
    """CastFloatToIntKernel (convert): x truncated toward zero; NaN and out of range give −2³¹.
    Reads input (float32); returns output (int32).
    Unlike NumPy: NaN and out-of-range values give −2³¹.
    Accuracy: exact."""
@overload
def cast_float_to_int(input: ArrayLike, *, out: NDArray[np.int32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.int32]:
    """CastFloatToIntKernel (convert): x truncated toward zero; NaN and out of range give −2³¹.
    Reads input (float32); returns output (int32).
    Unlike NumPy: NaN and out-of-range values give −2³¹.
    Accuracy: exact."""

@overload
def cast_int_to_float(input: _Scalar, *, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.float32:  # type: ignore[misc]
    """CastIntToFloatKernel (convert): the nearest float to x, ties to even.
    Reads input (int32); returns output (float32).
    Accuracy: exact (NaN payload open)."""
@overload
def cast_int_to_float(input: ArrayLike, *, out: NDArray[np.float32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.float32]:
    """CastIntToFloatKernel (convert): the nearest float to x, ties to even.
    Reads input (int32); returns output (float32).
    Accuracy: exact (NaN payload open)."""

@overload
def quantize_to_uint8(input: _Scalar, *, scale: float = 0.05, zero_point: int = 128, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.uint8:  # type: ignore[misc]
    """QuantizeToUInt8Kernel (convert): round(x / scale) + zeroPoint, ties to even, clamped to 0…255.
    Reads input (float32); returns output (uint8).
    Accuracy: exact."""
@overload
def quantize_to_uint8(input: ArrayLike, *, scale: float = 0.05, zero_point: int = 128, out: NDArray[np.uint8] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.uint8]:
    """QuantizeToUInt8Kernel (convert): round(x / scale) + zeroPoint, ties to even, clamped to 0…255.
    Reads input (float32); returns output (uint8).
    Accuracy: exact."""

@overload
def dequantize_uint8(input: _Scalar, *, scale: float = 0.05, zero_point: int = 128, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.float32:  # type: ignore[misc]
    """DequantizeUInt8Kernel (convert): scale · (x − zeroPoint).
    Reads input (uint8); returns output (float32).
    Accuracy: exact (NaN payload open)."""
@overload
def dequantize_uint8(input: ArrayLike, *, scale: float = 0.05, zero_point: int = 128, out: NDArray[np.float32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.float32]:
    """DequantizeUInt8Kernel (convert): scale · (x − zeroPoint).
    Reads input (uint8); returns output (float32).
    Accuracy: exact (NaN payload open)."""

@overload
def is_nan(input: _Scalar, *, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.int32:  # type: ignore[misc]
    """IsNaNKernel (sequence): 1 if x is a NaN, else 0.
    Reads input (float32); returns output (int32).
    Unlike NumPy: gives int32 1 or 0, not bool.
    Accuracy: exact."""
@overload
def is_nan(input: ArrayLike, *, out: NDArray[np.int32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.int32]:
    """IsNaNKernel (sequence): 1 if x is a NaN, else 0.
    Reads input (float32); returns output (int32).
    Unlike NumPy: gives int32 1 or 0, not bool.
    Accuracy: exact."""

@overload
def is_inf(input: _Scalar, *, detect_negative: bool = True, detect_positive: bool = True, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.int32:  # type: ignore[misc]
    """IsInfKernel (sequence): 1 if x is −∞ and detectNegative, or +∞ and detectPositive, else 0.
    Reads input (float32); returns output (int32).
    Unlike NumPy: gives int32 1 or 0, not bool.
    Accuracy: exact."""
@overload
def is_inf(input: ArrayLike, *, detect_negative: bool = True, detect_positive: bool = True, out: NDArray[np.int32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.int32]:
    """IsInfKernel (sequence): 1 if x is −∞ and detectNegative, or +∞ and detectPositive, else 0.
    Reads input (float32); returns output (int32).
    Unlike NumPy: gives int32 1 or 0, not bool.
    Accuracy: exact."""

def range(n: int, *, start: float = 0.0, delta: float = 0.5, out: NDArray[np.float32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.float32]:
    """RangeKernel (sequence): start + delta·i (no input array).
    Reads n, the length; returns output (float32).
    Accuracy: exact (NaN payload open)."""

def range_int(n: int, *, start: int = 0, delta: int = 3, out: NDArray[np.int32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.int32]:
    """RangeIntKernel (sequence): start + delta·i, wrapping (no input array).
    Reads n, the length; returns output (int32).
    Accuracy: exact."""

@overload
def no_op_uint(data: _Scalar, *, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.uint32:  # type: ignore[misc]
    """NoOpUIntKernel (sequence): nothing: the array keeps its contents.
    Reads data (uint32); returns data (uint32).
    Accuracy: exact."""
@overload
def no_op_uint(data: ArrayLike, *, out: NDArray[np.uint32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.uint32]:
    """NoOpUIntKernel (sequence): nothing: the array keeps its contents.
    Reads data (uint32); returns data (uint32).
    Accuracy: exact."""

@overload
def unpack_uint32_to_float_pair(input: _Scalar, *, low_output_window: tuple[int, int] | None = None, high_output_window: tuple[int, int] | None = None, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> tuple[np.float32, np.float32]:  # type: ignore[misc]
    """UnpackUInt32ToFloatPairKernel (packing): lowOutput = 0x3F800000 | (x & 0xFFFF), highOutput = 0x3F800000 | (x >> 16), as bits.
    Reads input (uint32); returns low_output (float32), high_output (float32) as a tuple.
    Accuracy: exact."""
@overload
def unpack_uint32_to_float_pair(input: ArrayLike, *, low_output_window: tuple[int, int] | None = None, high_output_window: tuple[int, int] | None = None, out: tuple[NDArray[np.float32] | None, NDArray[np.float32] | None] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> tuple[NDArray[np.float32], NDArray[np.float32]]:
    """UnpackUInt32ToFloatPairKernel (packing): lowOutput = 0x3F800000 | (x & 0xFFFF), highOutput = 0x3F800000 | (x >> 16), as bits.
    Reads input (uint32); returns low_output (float32), high_output (float32) as a tuple.
    Accuracy: exact."""

@overload
def pack_float_pair_to_uint32(low_input: _Scalar, high_input: _Scalar, *, low_input_window: tuple[int, int] | None = None, high_input_window: tuple[int, int] | None = None, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.uint32:  # type: ignore[misc]
    """PackFloatPairToUInt32Kernel (packing): (highInput << 16) | (lowInput & 0xFFFF), of the bits.
    Reads low_input (float32), high_input (float32); returns output (uint32).
    Accuracy: exact."""
@overload
def pack_float_pair_to_uint32(low_input: ArrayLike, high_input: ArrayLike, *, low_input_window: tuple[int, int] | None = None, high_input_window: tuple[int, int] | None = None, out: NDArray[np.uint32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.uint32]:
    """PackFloatPairToUInt32Kernel (packing): (highInput << 16) | (lowInput & 0xFFFF), of the bits.
    Reads low_input (float32), high_input (float32); returns output (uint32).
    Accuracy: exact."""
