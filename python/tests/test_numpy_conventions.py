"""Where the functions follow NumPy's conventions: broadcasting, Python numbers and lists taken
weakly typed, scalar results, order 'K' layouts, subclasses, Dask arrays and the functions'
own attributes. Typed arrays and NumPy scalars of another dtype stay refused."""

import inspect
import pickle
import pydoc
import sys

import numpy as np
import pytest

import swath
from conftest import bits

F32 = np.float32


def packed(low, high):
    """PackFloatPairToUInt32's definition: the low 16 bits of high above those of low."""
    low, high = np.broadcast_arrays(np.asarray(low, F32), np.asarray(high, F32))
    return ((high.view(np.uint32) & 0xFFFF) << 16) | (low.view(np.uint32) & 0xFFFF)


def test_inputs_broadcast_by_numpys_rules(rng):
    low = rng.standard_normal((2, 3)).astype(F32)
    high = rng.standard_normal(3).astype(F32)
    got = swath.pack_float_pair_to_uint32(low, high)
    assert got.shape == (2, 3) and np.array_equal(got, packed(low, high))
    column, row = low[:, :1], high.reshape(1, 3)
    assert np.array_equal(swath.pack_float_pair_to_uint32(column, row), packed(column, row))
    assert np.array_equal(swath.pack_float_pair_to_uint32(low, 1.5), packed(low, 1.5))
    out = np.empty((2, 3), np.uint32)
    assert swath.pack_float_pair_to_uint32(row, column, out=out) is out
    assert np.array_equal(out, packed(row, column))
    with pytest.raises(ValueError, match=r"high_input has shape \(4,\), which does not broadcast"):
        swath.pack_float_pair_to_uint32(low, np.zeros(4, F32))
    with pytest.raises(ValueError, match=r"has shape \(3,\), but the result has shape \(2, 3\)"):
        swath.pack_float_pair_to_uint32(low, high, out=np.empty(3, np.uint32))


def test_a_window_on_a_broadcast_input_is_refused():
    low, high = np.ones((2, 3), F32), np.ones(3, F32)
    assert swath.pack_float_pair_to_uint32(low, high, low_input_window=(0, 5)).shape == (2, 3)
    with pytest.raises(ValueError, match="high_input_window narrows an input that is broadcast"):
        swath.pack_float_pair_to_uint32(low, high, high_input_window=(0, 5))


@pytest.mark.parametrize("function, value, want", [
    (swath.neg, 1.5, F32(-1.5)),
    (swath.neg, 0.1, -F32(0.1)),                       # rounded to the nearest float32
    (swath.neg, 3, F32(-3.0)),                         # an int takes a float input's type
    (swath.neg, True, F32(-1.0)),
    (swath.neg, [0.5, -2], np.array([-0.5, 2.0], F32)),
    (swath.neg, ((1, 2), (3, 4)), -np.array([[1, 2], [3, 4]], F32)),
    (swath.neg, [F32(2.5)], np.array([-2.5], F32)),   # NumPy scalars of the kernel's dtype
    (swath.neg, [], np.zeros(0, F32)),
    (swath.abs_int, -2 ** 31, np.int32(-2 ** 31)),     # AbsInt wraps
    (swath.cast_uint8_to_int, 255, np.int32(255)),
    (swath.cast_uint64_to_int, 2 ** 64 - 1, np.int32(2 ** 31 - 1)),
    (swath.cast_bool_to_int, [True, False], np.array([1, 0], np.int32)),
    (swath.cast_half_to_float, 0.1, F32(np.float16(0.1))),
    # Just above a tie between two halves: rounded once, to the upper one.
    (swath.cast_half_to_float, 1 + 2 ** -11 + 2 ** -40, F32(1 + 2 ** -10)),
    (swath.cast_double_to_float, 1e300, F32(2 ** 31)),  # clamped to the int32 range
])
def test_python_numbers_and_lists_take_the_kernels_dtype(function, value, want):
    got = function(value)
    assert type(got) is type(want) and got.dtype == want.dtype
    assert np.shape(got) == np.shape(want) and np.array_equal(bits(got), bits(want))


@pytest.mark.parametrize("function, value, error, message", [
    (swath.neg, 1e39, ValueError, r"input=1e\+39 is beyond the float32 range"),
    (swath.neg, [1.0, -1e39], ValueError, "beyond the float32 range"),
    (swath.neg, 10 ** 400, OverflowError, "beyond the float32 range"),
    (swath.cast_half_to_float, 70000.0, ValueError, "beyond the float16 range"),
    (swath.abs_int, 2 ** 31, OverflowError, "input=2147483648 is outside the int32 range"),
    (swath.cast_uint8_to_int, [1, 256], OverflowError, "outside the uint8 range"),
    (swath.cast_uint8_to_int, -1, OverflowError, "outside the uint8 range"),
    (swath.cast_uint64_to_int, 2 ** 64, OverflowError, "outside the uint64 range"),
    (swath.abs_int, 1.5, TypeError, "a Python float, but the kernel reads int32"),
    (swath.abs_int, [1, 2.0], TypeError, "a Python float"),
    (swath.cast_bool_to_int, 1, TypeError, "give True or False"),
    (swath.neg, [[1.0], [2.0, 3.0]], ValueError, "ragged"),
    (swath.neg, [[1.0], 2.0], ValueError, "ragged"),
    (swath.neg, ["1.0"], TypeError, "holds a str"),
    (swath.neg, [np.zeros(2, F32)], TypeError, "np.stack"),
    # Typed values of another dtype are refused, never cast.
    (swath.neg, [np.float64(1.0)], TypeError, "NumPy scalar of dtype float64"),
    (swath.neg, np.float64(1.0), TypeError,
     "input has dtype float64, but the kernel reads float32"),
    (swath.neg, np.array(1.0), TypeError, "input has dtype float64"),
    (swath.abs_int, np.int64(1), TypeError, "input has dtype int64, but the kernel reads int32"),
    (swath.neg, 1j, TypeError, "input has dtype complex128"),
])
def test_numbers_that_do_not_fit_are_refused_naming_the_argument(function, value, error, message):
    with pytest.raises(error, match=message) as raised:
        function(value)
    assert f"swath.{function.__name__} (" in str(raised.value)


def test_0d_inputs_give_numpy_scalars_unless_out_is_given():
    assert type(swath.neg(np.array(2.0, F32))) is F32
    assert type(swath.neg(F32(2.0))) is F32
    assert type(swath.is_nan(F32(np.nan))) is np.int32 and swath.is_nan(F32(np.nan)) == 1
    low, high = swath.unpack_uint32_to_float_pair(np.uint32(0x00020001))
    assert type(low) is F32 and type(high) is F32
    assert (low.view(np.uint32), high.view(np.uint32)) == (0x3F800001, 0x3F800002)
    assert type(swath.pack_float_pair_to_uint32(1.0, F32(1.0))) is np.uint32
    out = np.zeros((), F32)
    assert swath.neg(F32(2.0), out=out) is out and out == -2.0
    assert swath.range(1).shape == (1,)  # a generator's result is an array


def test_results_keep_the_input_layout(rng):
    x = rng.standard_normal((4, 5, 6)).astype(F32)
    for given in (np.asfortranarray(x), x.transpose(2, 0, 1), x[:, ::2, :], x[::-1],
                  np.asfortranarray(x)[:, 1:4, :]):
        got = swath.neg(given)
        like = np.empty_like(given)  # NumPy's order 'K' for the same array
        assert got.strides == like.strides and np.array_equal(got, -given)
    f = np.asfortranarray(x)
    assert swath.pack_float_pair_to_uint32(f, f).flags.f_contiguous
    out = np.empty_like(f)
    assert swath.neg(x, out=out) is out and np.array_equal(out, -x)  # C in, Fortran out
    assert swath.neg(f, out=f) is f and np.array_equal(f, -x)        # in place, Fortran order
    assert swath.range(6).flags.c_contiguous


def test_subclasses():
    class Tagged(np.ndarray):
        pass

    x = np.arange(4, dtype=F32)
    got = swath.neg(x.view(Tagged))
    assert type(got) is np.ndarray and np.array_equal(got, -x)
    masked = np.ma.masked_array(x, mask=[0, 1, 0, 0])
    with pytest.raises(TypeError, match="input is a numpy.ma.MaskedArray"):
        swath.neg(masked)
    with pytest.raises(TypeError, match="MaskedArray"):
        swath.neg(x, out=np.ma.masked_array(np.zeros(4, F32)))


def test_dask_arrays_give_lazy_dask_arrays():
    da = pytest.importorskip("dask.array")
    values = np.linspace(-3, 3, 1000, dtype=F32)
    chunked = da.from_array(values, chunks=300)
    got = swath.neg(chunked)
    assert isinstance(got, da.Array) and got.dtype == F32
    assert np.array_equal(got.compute(), -values)
    clipped = swath.clip(chunked, max_value=1.0, threads=1)
    assert np.array_equal(clipped.compute(), np.clip(values, 0.0, 1.0))
    words = da.from_array(np.arange(1000, dtype=np.uint32) * 0x10003, chunks=256)
    low, high = swath.unpack_uint32_to_float_pair(words)
    assert isinstance(low, da.Array) and isinstance(high, da.Array)
    assert np.array_equal(swath.pack_float_pair_to_uint32(low, high).compute(), words.compute())
    with_number = swath.pack_float_pair_to_uint32(low, 1.5)  # weakly typed, as without Dask
    assert np.array_equal(with_number.compute(), packed(low.compute(), 1.5))
    with pytest.raises(TypeError, match="input has dtype float64"):
        swath.neg(da.zeros(10, chunks=5))  # before anything is computed
    with pytest.raises(TypeError, match="out= does not apply to a Dask array"):
        swath.neg(chunked, out=np.empty(1000, F32))


def test_functions_carry_signature_docstring_and_name():
    assert str(inspect.signature(swath.clip)) == swath.clip.__text_signature__
    assert swath.clip.__name__ == swath.clip.__qualname__ == "clip"
    assert swath.clip.__module__ == "swath" and "ClipKernel" in swath.clip.__doc__
    shown = pydoc.render_doc(swath.clip, renderer=pydoc.plaintext)
    assert "clip(input, *, min_value=0.0, max_value=6.0" in shown
    assert pickle.loads(pickle.dumps(swath.exp)) is swath.exp

    class Holder:
        neg = swath.neg  # stays the function, as a builtin does

    assert Holder().neg is swath.neg
    with pytest.raises(TypeError, match=r"swath.neg\(\) got an unexpected keyword argument 'x'"):
        swath.neg(x=1.0)
    with pytest.raises(TypeError, match="multiple values for argument 'input'"):
        swath.neg(1.0, input=1.0)
    with pytest.raises(TypeError, match="takes 1 positional argument but 2"):
        swath.neg(1.0, 2.0)
    with pytest.raises(TypeError, match="missing required argument 'high_input'"):
        swath.pack_float_pair_to_uint32(1.0)
    assert swath.neg(input=F32(1)) == -1.0


def test_calls_keep_no_reference():
    x = np.linspace(0, 1, 64, dtype=F32)
    y = np.empty_like(x)
    before = sys.getrefcount(x), sys.getrefcount(y)
    for _ in range(1000):
        swath.exp(x, out=y)
        swath.exp(x)
        swath.pack_float_pair_to_uint32(x, x[:1])
        with pytest.raises(ValueError):
            swath.exp(x, out=x[1:])
        with pytest.raises(TypeError):
            swath.exp(x, out=y, engine=1)
    assert (sys.getrefcount(x), sys.getrefcount(y)) == before
