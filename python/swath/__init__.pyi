# Written by scripts/python_stubs.py from include/swath/kernels.def; do not edit by hand.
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
    Accuracy: exact."""
@overload
def neg(input: ArrayLike, *, out: NDArray[np.float32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.float32]:
    """NegKernel (arith): −x: the sign bit inverted (NaN payloads kept).
    Reads input (float32); returns output (float32).
    Accuracy: exact."""

@overload
def abs(input: _Scalar, *, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.float32:  # type: ignore[misc]
    """AbsKernel (arith): |x|: the sign bit cleared.
    Reads input (float32); returns output (float32).
    Accuracy: exact."""
@overload
def abs(input: ArrayLike, *, out: NDArray[np.float32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.float32]:
    """AbsKernel (arith): |x|: the sign bit cleared.
    Reads input (float32); returns output (float32).
    Accuracy: exact."""

@overload
def square(input: _Scalar, *, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.float32:  # type: ignore[misc]
    """SquareKernel (arith): x·x.
    Reads input (float32); returns output (float32).
    Accuracy: exact (NaN payload open)."""
@overload
def square(input: ArrayLike, *, out: NDArray[np.float32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.float32]:
    """SquareKernel (arith): x·x.
    Reads input (float32); returns output (float32).
    Accuracy: exact (NaN payload open)."""

@overload
def sqrt(input: _Scalar, *, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.float32:  # type: ignore[misc]
    """SqrtKernel (arith): √x, correctly rounded; √−0 = −0.
    Reads input (float32); returns output (float32).
    Accuracy: exact (NaN payload open)."""
@overload
def sqrt(input: ArrayLike, *, out: NDArray[np.float32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.float32]:
    """SqrtKernel (arith): √x, correctly rounded; √−0 = −0.
    Reads input (float32); returns output (float32).
    Accuracy: exact (NaN payload open)."""

@overload
def reciprocal(input: _Scalar, *, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.float32:  # type: ignore[misc]
    """ReciprocalKernel (arith): 1 / x.
    Reads input (float32); returns output (float32).
    Accuracy: exact (NaN payload open)."""
@overload
def reciprocal(input: ArrayLike, *, out: NDArray[np.float32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.float32]:
    """ReciprocalKernel (arith): 1 / x.
    Reads input (float32); returns output (float32).
    Accuracy: exact (NaN payload open)."""

@overload
def rsqrt(input: _Scalar, *, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.float32:  # type: ignore[misc]
    """RsqrtKernel (arith): 1 / √x: the rounded square root, then a rounded division.
    Reads input (float32); returns output (float32).
    Accuracy: exact (NaN payload open)."""
@overload
def rsqrt(input: ArrayLike, *, out: NDArray[np.float32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.float32]:
    """RsqrtKernel (arith): 1 / √x: the rounded square root, then a rounded division.
    Reads input (float32); returns output (float32).
    Accuracy: exact (NaN payload open)."""

@overload
def affine(input: _Scalar, *, alpha: float = 1.5, beta: float = 0.25, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.float32:  # type: ignore[misc]
    """AffineKernel (arith): beta + alpha·x, the product rounded first (never fused).
    Reads input (float32); returns output (float32).
    Accuracy: exact (NaN payload open)."""
@overload
def affine(input: ArrayLike, *, alpha: float = 1.5, beta: float = 0.25, out: NDArray[np.float32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.float32]:
    """AffineKernel (arith): beta + alpha·x, the product rounded first (never fused).
    Reads input (float32); returns output (float32).
    Accuracy: exact (NaN payload open)."""

@overload
def floor(input: _Scalar, *, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.float32:  # type: ignore[misc]
    """FloorKernel (arith): x rounded to an integral value toward −∞.
    Reads input (float32); returns output (float32).
    Accuracy: exact (NaN payload open)."""
@overload
def floor(input: ArrayLike, *, out: NDArray[np.float32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.float32]:
    """FloorKernel (arith): x rounded to an integral value toward −∞.
    Reads input (float32); returns output (float32).
    Accuracy: exact (NaN payload open)."""

@overload
def ceil(input: _Scalar, *, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.float32:  # type: ignore[misc]
    """CeilKernel (arith): x rounded to an integral value toward +∞.
    Reads input (float32); returns output (float32).
    Accuracy: exact (NaN payload open)."""
@overload
def ceil(input: ArrayLike, *, out: NDArray[np.float32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.float32]:
    """CeilKernel (arith): x rounded to an integral value toward +∞.
    Reads input (float32); returns output (float32).
    Accuracy: exact (NaN payload open)."""

@overload
def trunc(input: _Scalar, *, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.float32:  # type: ignore[misc]
    """TruncKernel (arith): x rounded to an integral value toward zero.
    Reads input (float32); returns output (float32).
    Accuracy: exact (NaN payload open)."""
@overload
def trunc(input: ArrayLike, *, out: NDArray[np.float32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.float32]:
    """TruncKernel (arith): x rounded to an integral value toward zero.
    Reads input (float32); returns output (float32).
    Accuracy: exact (NaN payload open)."""

@overload
def round(input: _Scalar, *, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.float32:  # type: ignore[misc]
    """RoundKernel (arith): x rounded to the nearest integral value, ties to even.
    Reads input (float32); returns output (float32).
    Accuracy: exact (NaN payload open)."""
@overload
def round(input: ArrayLike, *, out: NDArray[np.float32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.float32]:
    """RoundKernel (arith): x rounded to the nearest integral value, ties to even.
    Reads input (float32); returns output (float32).
    Accuracy: exact (NaN payload open)."""

@overload
def sign(input: _Scalar, *, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.float32:  # type: ignore[misc]
    """SignKernel (arith): +1 or −1 by the sign of x; +0 for ±0 and NaN.
    Reads input (float32); returns output (float32).
    Unlike NumPy: sign(nan) is +0, not NaN.
    Accuracy: exact."""
@overload
def sign(input: ArrayLike, *, out: NDArray[np.float32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.float32]:
    """SignKernel (arith): +1 or −1 by the sign of x; +0 for ±0 and NaN.
    Reads input (float32); returns output (float32).
    Unlike NumPy: sign(nan) is +0, not NaN.
    Accuracy: exact."""

@overload
def shrink(input: _Scalar, *, bias: float = 0.5, threshold: float = 1.0, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.float32:  # type: ignore[misc]
    """ShrinkKernel (arith): x + bias below −threshold, x − bias above threshold, else +0.
    Reads input (float32); returns output (float32).
    Accuracy: exact."""
@overload
def shrink(input: ArrayLike, *, bias: float = 0.5, threshold: float = 1.0, out: NDArray[np.float32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.float32]:
    """ShrinkKernel (arith): x + bias below −threshold, x − bias above threshold, else +0.
    Reads input (float32); returns output (float32).
    Accuracy: exact."""

@overload
def clip(input: _Scalar, *, min_value: float = 0.0, max_value: float = 6.0, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.float32:  # type: ignore[misc]
    """ClipKernel (arith): x limited to minValue from below, then to maxValue from above (NaN x gives minValue).
    Reads input (float32); returns output (float32).
    Unlike NumPy: a NaN x gives min_value, not NaN.
    Accuracy: exact."""
@overload
def clip(input: ArrayLike, *, min_value: float = 0.0, max_value: float = 6.0, out: NDArray[np.float32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.float32]:
    """ClipKernel (arith): x limited to minValue from below, then to maxValue from above (NaN x gives minValue).
    Reads input (float32); returns output (float32).
    Unlike NumPy: a NaN x gives min_value, not NaN.
    Accuracy: exact."""

@overload
def log(input: _Scalar, *, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.float32:  # type: ignore[misc]
    """LogKernel (exp_log): ln x.
    Reads input (float32); returns output (float32).
    Accuracy: within 3.5 ulp of log."""
@overload
def log(input: ArrayLike, *, out: NDArray[np.float32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.float32]:
    """LogKernel (exp_log): ln x.
    Reads input (float32); returns output (float32).
    Accuracy: within 3.5 ulp of log."""

@overload
def log2(input: _Scalar, *, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.float32:  # type: ignore[misc]
    """Log2Kernel (exp_log): log₂ x.
    Reads input (float32); returns output (float32).
    Accuracy: within 3.5 ulp of log2."""
@overload
def log2(input: ArrayLike, *, out: NDArray[np.float32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.float32]:
    """Log2Kernel (exp_log): log₂ x.
    Reads input (float32); returns output (float32).
    Accuracy: within 3.5 ulp of log2."""

@overload
def log10(input: _Scalar, *, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.float32:  # type: ignore[misc]
    """Log10Kernel (exp_log): log₁₀ x.
    Reads input (float32); returns output (float32).
    Accuracy: within 1.0 ulp of log10."""
@overload
def log10(input: ArrayLike, *, out: NDArray[np.float32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.float32]:
    """Log10Kernel (exp_log): log₁₀ x.
    Reads input (float32); returns output (float32).
    Accuracy: within 1.0 ulp of log10."""

@overload
def log1p(input: _Scalar, *, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.float32:  # type: ignore[misc]
    """Log1pKernel (exp_log): ln(1 + x): a six-term series where |x| < 1e-4, else ln of the rounded sum 1 + x, whose rounding leaves a relative error up to about 6e-4 just above 1e-4 (not accurate near 0); NaN for every x ≤ −1, −1 included.
    Reads input (float32); returns output (float32).
    Unlike NumPy: log1p(-1) is NaN, not -inf.
    Accuracy: steps (log)."""
@overload
def log1p(input: ArrayLike, *, out: NDArray[np.float32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.float32]:
    """Log1pKernel (exp_log): ln(1 + x): a six-term series where |x| < 1e-4, else ln of the rounded sum 1 + x, whose rounding leaves a relative error up to about 6e-4 just above 1e-4 (not accurate near 0); NaN for every x ≤ −1, −1 included.
    Reads input (float32); returns output (float32).
    Unlike NumPy: log1p(-1) is NaN, not -inf.
    Accuracy: steps (log)."""

@overload
def exp(input: _Scalar, *, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.float32:  # type: ignore[misc]
    """ExpKernel (exp_log): eˣ.
    Reads input (float32); returns output (float32).
    Accuracy: within 1.0 ulp of exp."""
@overload
def exp(input: ArrayLike, *, out: NDArray[np.float32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.float32]:
    """ExpKernel (exp_log): eˣ.
    Reads input (float32); returns output (float32).
    Accuracy: within 1.0 ulp of exp."""

@overload
def expm1(input: _Scalar, *, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.float32:  # type: ignore[misc]
    """Expm1Kernel (exp_log): eˣ − 1: a six-term series where |x| < 1e-5, else the rounded eˣ plus −1, which leaves a relative error up to about 6e-3 just above 1e-5 (not accurate near 0).
    Reads input (float32); returns output (float32).
    Accuracy: steps (exp)."""
@overload
def expm1(input: ArrayLike, *, out: NDArray[np.float32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.float32]:
    """Expm1Kernel (exp_log): eˣ − 1: a six-term series where |x| < 1e-5, else the rounded eˣ plus −1, which leaves a relative error up to about 6e-3 just above 1e-5 (not accurate near 0).
    Reads input (float32); returns output (float32).
    Accuracy: steps (exp)."""

@overload
def sin(input: _Scalar, *, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.float32:  # type: ignore[misc]
    """SinKernel (trig): sin x (radians, any finite size).
    Reads input (float32); returns output (float32).
    Accuracy: within 3.5 ulp of sin."""
@overload
def sin(input: ArrayLike, *, out: NDArray[np.float32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.float32]:
    """SinKernel (trig): sin x (radians, any finite size).
    Reads input (float32); returns output (float32).
    Accuracy: within 3.5 ulp of sin."""

@overload
def cos(input: _Scalar, *, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.float32:  # type: ignore[misc]
    """CosKernel (trig): cos x.
    Reads input (float32); returns output (float32).
    Accuracy: within 3.5 ulp of cos."""
@overload
def cos(input: ArrayLike, *, out: NDArray[np.float32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.float32]:
    """CosKernel (trig): cos x.
    Reads input (float32); returns output (float32).
    Accuracy: within 3.5 ulp of cos."""

@overload
def tan(input: _Scalar, *, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.float32:  # type: ignore[misc]
    """TanKernel (trig): tan x.
    Reads input (float32); returns output (float32).
    Accuracy: within 3.5 ulp of tan."""
@overload
def tan(input: ArrayLike, *, out: NDArray[np.float32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.float32]:
    """TanKernel (trig): tan x.
    Reads input (float32); returns output (float32).
    Accuracy: within 3.5 ulp of tan."""

@overload
def asin(input: _Scalar, *, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.float32:  # type: ignore[misc]
    """AsinKernel (trig): arcsin x.
    Reads input (float32); returns output (float32).
    Accuracy: within 3.5 ulp of asin."""
@overload
def asin(input: ArrayLike, *, out: NDArray[np.float32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.float32]:
    """AsinKernel (trig): arcsin x.
    Reads input (float32); returns output (float32).
    Accuracy: within 3.5 ulp of asin."""

@overload
def acos(input: _Scalar, *, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.float32:  # type: ignore[misc]
    """AcosKernel (trig): arccos x.
    Reads input (float32); returns output (float32).
    Accuracy: within 3.5 ulp of acos."""
@overload
def acos(input: ArrayLike, *, out: NDArray[np.float32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.float32]:
    """AcosKernel (trig): arccos x.
    Reads input (float32); returns output (float32).
    Accuracy: within 3.5 ulp of acos."""

@overload
def atan(input: _Scalar, *, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.float32:  # type: ignore[misc]
    """AtanKernel (trig): arctan x.
    Reads input (float32); returns output (float32).
    Accuracy: within 3.5 ulp of atan."""
@overload
def atan(input: ArrayLike, *, out: NDArray[np.float32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.float32]:
    """AtanKernel (trig): arctan x.
    Reads input (float32); returns output (float32).
    Accuracy: within 3.5 ulp of atan."""

@overload
def softplus(input: _Scalar, *, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.float32:  # type: ignore[misc]
    """SoftplusKernel (activation): max(x, 0) + ln(1 + e^−|x|).
    Reads input (float32); returns output (float32).
    Accuracy: steps (exp log)."""
@overload
def softplus(input: ArrayLike, *, out: NDArray[np.float32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.float32]:
    """SoftplusKernel (activation): max(x, 0) + ln(1 + e^−|x|).
    Reads input (float32); returns output (float32).
    Accuracy: steps (exp log)."""

@overload
def hard_swish(input: _Scalar, *, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.float32:  # type: ignore[misc]
    """HardSwishKernel (activation): x · clamp(x·0.16666667 + 0.5, 0, 1).
    Reads input (float32); returns output (float32).
    Accuracy: exact (NaN payload open)."""
@overload
def hard_swish(input: ArrayLike, *, out: NDArray[np.float32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.float32]:
    """HardSwishKernel (activation): x · clamp(x·0.16666667 + 0.5, 0, 1).
    Reads input (float32); returns output (float32).
    Accuracy: exact (NaN payload open)."""

@overload
def hard_sigmoid(input: _Scalar, *, alpha: float = 0.2, beta: float = 0.5, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.float32:  # type: ignore[misc]
    """HardSigmoidKernel (activation): clamp(alpha·x + beta, 0, 1).
    Reads input (float32); returns output (float32).
    Accuracy: exact (NaN payload open)."""
@overload
def hard_sigmoid(input: ArrayLike, *, alpha: float = 0.2, beta: float = 0.5, out: NDArray[np.float32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.float32]:
    """HardSigmoidKernel (activation): clamp(alpha·x + beta, 0, 1).
    Reads input (float32); returns output (float32).
    Accuracy: exact (NaN payload open)."""

@overload
def gelu(input: _Scalar, *, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.float32:  # type: ignore[misc]
    """GeluKernel (activation): 0.5 · x · (1 + erf(x/√2)).
    Reads input (float32); returns output (float32).
    Accuracy: steps (exp)."""
@overload
def gelu(input: ArrayLike, *, out: NDArray[np.float32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.float32]:
    """GeluKernel (activation): 0.5 · x · (1 + erf(x/√2)).
    Reads input (float32); returns output (float32).
    Accuracy: steps (exp)."""

@overload
def erf(input: _Scalar, *, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.float32:  # type: ignore[misc]
    """ErfKernel (activation): erf x by the Abramowitz and Stegun 7.1.26 form, 1 − (a₁t + … + a₅t⁵)·e^(−x²) with t = 1/(1 + 0.3275911·|x|), the sign of x put back: absolute error up to about 1.5e-7 by the form, and 0 for |x| below about 1.8e-7.
    Reads input (float32); returns output (float32).
    Unlike NumPy: erf of |x| below about 1.8e-7 is 0, not x·2/√π.
    Accuracy: steps (exp)."""
@overload
def erf(input: ArrayLike, *, out: NDArray[np.float32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.float32]:
    """ErfKernel (activation): erf x by the Abramowitz and Stegun 7.1.26 form, 1 − (a₁t + … + a₅t⁵)·e^(−x²) with t = 1/(1 + 0.3275911·|x|), the sign of x put back: absolute error up to about 1.5e-7 by the form, and 0 for |x| below about 1.8e-7.
    Reads input (float32); returns output (float32).
    Unlike NumPy: erf of |x| below about 1.8e-7 is 0, not x·2/√π.
    Accuracy: steps (exp)."""

@overload
def celu(input: _Scalar, *, alpha: float = 1.0, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.float32:  # type: ignore[misc]
    """CeluKernel (activation): max(x, 0) + min(alpha·(e^(x/alpha) − 1), 0).
    Reads input (float32); returns output (float32).
    Accuracy: steps (exp)."""
@overload
def celu(input: ArrayLike, *, alpha: float = 1.0, out: NDArray[np.float32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.float32]:
    """CeluKernel (activation): max(x, 0) + min(alpha·(e^(x/alpha) − 1), 0).
    Reads input (float32); returns output (float32).
    Accuracy: steps (exp)."""

@overload
def thresholded_relu(input: _Scalar, *, alpha: float = 1.0, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.float32:  # type: ignore[misc]
    """ThresholdedReluKernel (activation): x if x > alpha, else +0.
    Reads input (float32); returns output (float32).
    Accuracy: exact."""
@overload
def thresholded_relu(input: ArrayLike, *, alpha: float = 1.0, out: NDArray[np.float32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.float32]:
    """ThresholdedReluKernel (activation): x if x > alpha, else +0.
    Reads input (float32); returns output (float32).
    Accuracy: exact."""

@overload
def selu(input: _Scalar, *, alpha: float = 1.6732632, gamma: float = 1.050701, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.float32:  # type: ignore[misc]
    """SeluKernel (activation): gamma·x for x > 0, else gamma·(alpha·eˣ − alpha).
    Reads input (float32); returns output (float32).
    Accuracy: steps (exp)."""
@overload
def selu(input: ArrayLike, *, alpha: float = 1.6732632, gamma: float = 1.050701, out: NDArray[np.float32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.float32]:
    """SeluKernel (activation): gamma·x for x > 0, else gamma·(alpha·eˣ − alpha).
    Reads input (float32); returns output (float32).
    Accuracy: steps (exp)."""

@overload
def softsign(input: _Scalar, *, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.float32:  # type: ignore[misc]
    """SoftsignKernel (activation): x / (|x| + 1).
    Reads input (float32); returns output (float32).
    Accuracy: exact (NaN payload open)."""
@overload
def softsign(input: ArrayLike, *, out: NDArray[np.float32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.float32]:
    """SoftsignKernel (activation): x / (|x| + 1).
    Reads input (float32); returns output (float32).
    Accuracy: exact (NaN payload open)."""

@overload
def elu(input: _Scalar, *, alpha: float = 1.0, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.float32:  # type: ignore[misc]
    """EluKernel (activation): x for x > 0, else alpha·(eˣ − 1).
    Reads input (float32); returns output (float32).
    Accuracy: steps (exp)."""
@overload
def elu(input: ArrayLike, *, alpha: float = 1.0, out: NDArray[np.float32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.float32]:
    """EluKernel (activation): x for x > 0, else alpha·(eˣ − 1).
    Reads input (float32); returns output (float32).
    Accuracy: steps (exp)."""

@overload
def sinh(input: _Scalar, *, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.float32:  # type: ignore[misc]
    """SinhKernel (hyperbolic): sinh x.
    Reads input (float32); returns output (float32).
    Accuracy: within 3 ulp of sinh."""
@overload
def sinh(input: ArrayLike, *, out: NDArray[np.float32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.float32]:
    """SinhKernel (hyperbolic): sinh x.
    Reads input (float32); returns output (float32).
    Accuracy: within 3 ulp of sinh."""

@overload
def cosh(input: _Scalar, *, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.float32:  # type: ignore[misc]
    """CoshKernel (hyperbolic): cosh x.
    Reads input (float32); returns output (float32).
    Accuracy: within 3 ulp of cosh."""
@overload
def cosh(input: ArrayLike, *, out: NDArray[np.float32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.float32]:
    """CoshKernel (hyperbolic): cosh x.
    Reads input (float32); returns output (float32).
    Accuracy: within 3 ulp of cosh."""

@overload
def asinh(input: _Scalar, *, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.float32:  # type: ignore[misc]
    """AsinhKernel (hyperbolic): arsinh x.
    Reads input (float32); returns output (float32).
    Accuracy: within 3 ulp of asinh."""
@overload
def asinh(input: ArrayLike, *, out: NDArray[np.float32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.float32]:
    """AsinhKernel (hyperbolic): arsinh x.
    Reads input (float32); returns output (float32).
    Accuracy: within 3 ulp of asinh."""

@overload
def acosh(input: _Scalar, *, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.float32:  # type: ignore[misc]
    """AcoshKernel (hyperbolic): arcosh x (NaN below 1).
    Reads input (float32); returns output (float32).
    Accuracy: within 3 ulp of acosh."""
@overload
def acosh(input: ArrayLike, *, out: NDArray[np.float32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.float32]:
    """AcoshKernel (hyperbolic): arcosh x (NaN below 1).
    Reads input (float32); returns output (float32).
    Accuracy: within 3 ulp of acosh."""

@overload
def atanh(input: _Scalar, *, out: None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> np.float32:  # type: ignore[misc]
    """AtanhKernel (hyperbolic): artanh x (±∞ at ±1, NaN beyond).
    Reads input (float32); returns output (float32).
    Accuracy: within 3 ulp of atanh."""
@overload
def atanh(input: ArrayLike, *, out: NDArray[np.float32] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.float32]:
    """AtanhKernel (hyperbolic): artanh x (±∞ at ±1, NaN beyond).
    Reads input (float32); returns output (float32).
    Accuracy: within 3 ulp of atanh."""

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
    Accuracy: exact (NaN payload open)."""
@overload
def cast_float_to_half(input: ArrayLike, *, out: NDArray[np.float16] | None = None, threads: int | None = None, range_size: int | None = None, engine: Engine | None = None) -> NDArray[np.float16]:
    """CastFloatToHalfKernel (convert): x rounded to the nearest half, clamped to ±65504; a subnormal float gives 0.
    Reads input (float32); returns output (float16).
    Unlike NumPy: values beyond ±65504 clamp to ±65504 instead of becoming infinite; subnormal floats give 0.
    Accuracy: exact (NaN payload open)."""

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
