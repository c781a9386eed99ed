"""How the functions take arrays and parameters: dtypes, layouts, out=, in place, shapes,
windows, and jobs longer than one job may be."""

import numpy as np
import pytest

import swath
from conftest import CPUS, bits, random_array

F32 = np.float32


def negated(x):
    """Neg's definition: the sign bit flipped."""
    return (x.view(np.uint32) ^ np.uint32(0x80000000)).view(np.float32)


@pytest.mark.parametrize("function, args, message", [
    (swath.exp, [np.zeros(3, np.float64)], "input has dtype float64, but the kernel reads float32"),
    (swath.cast_uint8_to_int, [np.zeros(3, np.int8)],
     "input has dtype int8, but the kernel reads uint8"),
    (swath.cast_bool_to_int, [np.zeros(3, np.uint8)], "has dtype uint8, but the kernel reads bool"),
    (swath.pack_float_pair_to_uint32, [np.zeros(3, np.float32), np.zeros(3, np.int32)],
     "high_input has dtype int32"),
    (swath.exp, [np.zeros(3, np.float16)], "input has dtype float16"),
])
def test_a_wrong_dtype_is_a_type_error_naming_kernel_array_and_dtypes(function, args, message):
    with pytest.raises(TypeError, match=message) as error:
        function(*args)
    assert f"swath.{function.__name__} (" in str(error.value)


def layouts(x):
    """x (float32, 64 elements) in layouts the kernel cannot read in place, and read-only."""
    buffer = np.zeros(x.nbytes + 1, np.uint8)
    misaligned = buffer[1:].view(np.float32)
    misaligned[:] = x
    wide = np.zeros((x.size, 2), np.float32)
    wide[:, 0] = x
    read_only = x.copy()
    read_only.flags.writeable = False
    return {"strided": wide[:, 0], "fortran": np.asfortranarray(x.reshape(8, 8)),
            "byteswapped": x.astype(">f4"), "misaligned": misaligned,
            "reversed": x[::-1].copy()[::-1], "read-only": read_only}


@pytest.mark.parametrize("layout", ["strided", "fortran", "byteswapped", "misaligned", "reversed",
                                    "read-only"])
def test_any_layout_is_copied_and_computed(layout, rng):
    x = random_array(np.float32, (64,), rng)
    given = layouts(x)[layout]
    before = bits(given).copy()
    got = swath.neg(given)
    assert got.shape == given.shape and got.dtype == np.float32
    assert got.strides == np.empty_like(given, np.float32).strides  # NumPy's order 'K'
    assert np.array_equal(bits(got), bits(negated(np.ascontiguousarray(given, np.float32))))
    assert np.array_equal(bits(given), before)  # the input is never written


@pytest.mark.parametrize("shape", [(), (0,), (0, 5), (1,), (2, 3, 4)])
def test_any_shape(shape, rng):
    x = random_array(np.float32, shape, rng)
    got = swath.neg(x)
    assert isinstance(got, np.ndarray if shape else np.float32) and got.shape == shape
    assert np.array_equal(bits(got), bits(negated(x)))
    for order in "CF":  # an empty array's strides may be anything
        out = np.empty(shape, np.float32, order=order)
        assert swath.neg(x, out=out) is out and np.array_equal(bits(out), bits(negated(x)))
    lo, hi = swath.unpack_uint32_to_float_pair(np.full(shape, 0x12345678, np.uint32))
    assert lo.shape == hi.shape == shape
    assert np.all(lo.view(np.uint32) == 0x3F805678) and np.all(hi.view(np.uint32) == 0x3F801234)


def test_generators_take_a_length():
    assert swath.range(0).shape == (0,)
    assert np.array_equal(swath.range_int(4, start=-2, delta=3), np.array([-2, 1, 4, 7], np.int32))
    out = np.zeros(3, np.float32)
    assert swath.range(3, out=out) is out and np.array_equal(out, [0.0, 0.5, 1.0])
    with pytest.raises(ValueError, match="n=-1"):
        swath.range(-1)
    with pytest.raises(TypeError, match="n must be an int"):
        swath.range(2.5)
    with pytest.raises(ValueError, match=r"n=2147483648 is outside \[0, 2147483647\]"):
        swath.range(2 ** 31)  # longer than one job: refused before anything is made


def test_in_place_where_the_element_sizes_match(rng):
    x = random_array(np.float32, (5, 7), rng)
    want = negated(x)
    assert swath.neg(x, out=x) is x
    assert np.array_equal(bits(x), bits(want))
    ints = np.array([[1.5, -2.5], [3e9, np.nan]], np.float32)
    as_int = ints.view(np.int32)
    assert swath.cast_float_to_int(ints, out=as_int) is as_int
    assert np.array_equal(as_int, [[1, -2], [-2147483648, -2147483648]])
    data = np.arange(4, dtype=np.uint32)
    assert swath.no_op_uint(data, out=data) is data


def test_out_receives_the_result_and_several_outputs_take_a_tuple():
    words = np.array([0x12345678, 0xFFFFFFFF], np.uint32)
    lo, hi = np.empty(2, np.float32), np.empty(2, np.float32)
    got = swath.unpack_uint32_to_float_pair(words, out=(lo, hi))
    assert got[0] is lo and got[1] is hi
    assert list(lo.view(np.uint32)) == [0x3F805678, 0x3F80FFFF]
    assert list(hi.view(np.uint32)) == [0x3F801234, 0x3F80FFFF]
    only_high = swath.unpack_uint32_to_float_pair(words, out=(None, hi))
    assert only_high[1] is hi and only_high[0] is not lo


def test_an_inout_array_is_copied_unless_out_is_it():
    data = np.array([1, 2, 3], np.uint32)
    got = swath.no_op_uint(data)
    assert got is not data and np.array_equal(got, data)
    out = np.zeros(3, np.uint32)
    assert swath.no_op_uint(data, out=out) is out and np.array_equal(out, data)
    untouched = np.zeros(3, np.uint32)
    with pytest.raises(ValueError, match="range_size=0"):  # refused before out= is written
        swath.no_op_uint(data, out=untouched, range_size=0)
    assert not untouched.any()


@pytest.mark.parametrize("case", ["dtype", "shape", "strided", "read-only", "partial overlap",
                                  "not an array", "byteswapped", "half in place"])
def test_a_bad_out_is_a_value_error(case):
    buffer = np.zeros(17, np.float32)
    x = buffer[:16]
    outs = {
        "dtype": (np.zeros(16, np.int32), "has dtype int32, but the kernel writes float32"),
        "shape": (np.zeros(15, np.float32), r"has shape \(15,\), but the result has shape \(16,\)"),
        "strided": (np.zeros(32, np.float32)[::2], "elements are contiguous"),
        "read-only": (np.zeros(16, np.float32), "writeable"),
        "partial overlap": (buffer[1:], "overlaps an input"),
        "not an array": ([0.0] * 16, "must be a NumPy array"),
        "byteswapped": (np.zeros(16, ">f4"), "has dtype >f4"),
    }
    if case == "half in place":  # float32 in, float16 out: never the same memory
        with pytest.raises(ValueError, match="overlaps an input"):
            swath.cast_float_to_half(x, out=x.view(np.float16)[:16])
        return
    out, message = outs[case]
    if case == "read-only":
        out.flags.writeable = False
    with pytest.raises(ValueError, match=message):
        swath.exp(x, out=out)


def test_outputs_must_not_overlap_each_other():
    words = np.zeros(4, np.uint32)
    both = np.zeros(4, np.float32)
    with pytest.raises(ValueError, match="overlaps another output"):
        swath.unpack_uint32_to_float_pair(words, out=(both, both))
    with pytest.raises(ValueError, match="out must be a tuple"):
        swath.unpack_uint32_to_float_pair(words, out=both)


def test_inputs_of_different_shapes_are_refused():
    with pytest.raises(ValueError, match=r"high_input has shape \(3,\)"):
        swath.pack_float_pair_to_uint32(np.zeros(4, np.float32), np.zeros(3, np.float32))


@pytest.mark.parametrize("keywords, error, message", [
    ({"min_value": "low"}, TypeError, "min_value must be a real number"),
    ({"min_value": 1e39}, ValueError, "beyond the float32 range"),
    ({"threads": 0}, ValueError, "threads=0 is outside"),
    ({"threads": 100000}, ValueError, "threads=100000 is outside"),
    ({"range_size": 0}, ValueError, "range_size=0 is outside"),
])
def test_bad_keywords(keywords, error, message):
    with pytest.raises(error, match=message):
        swath.clip(np.zeros(3, np.float32), **keywords)


@pytest.mark.parametrize("function, keywords, message", [
    (swath.affine_int, {"alpha": 2 ** 31}, "alpha=2147483648 is outside"),
    (swath.affine_int, {"beta": 1.5}, "beta must be an int"),
    (swath.dequantize_uint8, {"zero_point": 256}, "zero_point=256 is outside"),
    (swath.is_inf, {"detect_negative": 2}, "detect_negative=2 is outside"),
])
def test_bad_integer_parameters(function, keywords, message):
    dtype = next(k for k in swath.kernels() if k.function == function.__name__).arrays[0].dtype
    with pytest.raises((ValueError, TypeError), match=message):
        function(np.zeros(2, dtype), **keywords)


def test_parameters_reach_the_record():
    x = np.array([-3.0, 0.25, 9.0], np.float32)
    assert np.array_equal(swath.clip(x, min_value=-1.0, max_value=1.0), [-1.0, 0.25, 1.0])
    assert np.array_equal(swath.clip(x, min_value=np.float32(0), max_value=2), [0.0, 0.25, 2.0])
    # 1e-46 is below the float range: rounded to 0, as `swath run` rounds it.
    assert np.array_equal(swath.affine(x, alpha=1e-46, beta=1.0), [1.0, 1.0, 1.0])
    assert np.array_equal(swath.affine_int(np.array([2], np.int32), alpha=-3, beta=2 ** 31 - 1),
                          [2147483641])
    inf = np.array([np.inf, -np.inf, 1.0], np.float32)
    assert list(swath.is_inf(inf, detect_negative=False)) == [1, 0, 0]
    assert list(swath.is_inf(inf, detect_positive=np.bool_(False))) == [0, 1, 0]
    assert swath.is_nan(np.array([np.nan], np.float32)).dtype == np.int32


def test_a_window_narrows_a_checked_buffer():
    low = np.full(10, 1.0, np.float32)
    high = np.full(10, 2.0, np.float32)
    assert np.all(swath.pack_float_pair_to_uint32(low, high, low_input_window=(0, 9)) ==
                  0x00000000)
    with pytest.raises(swath.KernelAbort) as error:
        swath.pack_float_pair_to_uint32(low, high, high_input_window=(4, 7), threads=1)
    assert error.value.type_name == "IndexOutOfRange"
    assert error.value.message.startswith(
        "Index 0 is outside the window [4...7] of the range being processed.\n")
    assert str(error.value).startswith("IndexOutOfRange: Index 0 is outside")
    for window, message in [((0, 10), "max_index=10 is outside"), ((5, 4), "max_index=4"),
                            ((-1, 3), "min_index=-1"), ((1,), "must be a pair")]:
        with pytest.raises(ValueError, match=message):
            swath.pack_float_pair_to_uint32(low, high, low_input_window=window)


def test_an_abort_on_several_workers_leaves_the_engine_usable():
    words = np.arange(1 << 18, dtype=np.uint32)
    lo = np.empty(words.size, np.float32)
    with pytest.raises(swath.KernelAbort, match="IndexOutOfRange"):
        swath.unpack_uint32_to_float_pair(words, low_output_window=(0, 1000), range_size=4096)
    got = swath.unpack_uint32_to_float_pair(words, out=(lo, None))
    assert np.array_equal(got[0].view(np.uint32), 0x3F800000 | (words & 0xFFFF))


@pytest.mark.parametrize("limit", [37, 64, 65, 1000])
def test_long_arrays_run_as_several_jobs(job_length_limit, limit, rng):
    # Jobs of whole 64-element blocks where the limit allows (37: jobs of 37); lengths at and
    # around the limit and its multiples, so that the last job is full, one short, or one long.
    job_length_limit(limit)
    step = limit // 64 * 64 or limit
    for n in sorted({step - 1, step, step + 1, limit, limit + 1, 2 * step, 2 * step + 1, 3001}):
        x = random_array(np.float32, (n,), rng)
        assert np.array_equal(bits(swath.neg(x)), bits(negated(x)))
        finite = (rng.standard_normal(n) * 1000).astype(np.float32)
        assert np.array_equal(bits(swath.cast_float_to_half(finite)),
                              bits(finite.astype(np.float16)))
        in_place = x.copy()
        swath.neg(in_place, out=in_place, threads=min(2, CPUS))
        assert np.array_equal(bits(in_place), bits(negated(x)))
    grid = random_array(np.float32, (7, 1003), rng)
    assert np.array_equal(bits(swath.neg(np.asfortranarray(grid))), bits(negated(grid)))
    assert np.array_equal(swath.cast_uint8_to_int(np.arange(200, dtype=np.uint8)), np.arange(200))


@pytest.mark.parametrize("limit", [1, 37, 64, 65, 1000])
def test_generators_and_checked_kernels_run_as_one_job_up_to_the_limit(job_length_limit, limit):
    # Their values and indices are those of one job: right up to the limit, refused beyond.
    job_length_limit(limit)
    i = np.arange(limit)
    assert np.array_equal(swath.range(limit, start=1.0, delta=0.5), (1.0 + 0.5 * i).astype(F32))
    assert np.array_equal(swath.range_int(limit, start=-7, delta=3), -7 + 3 * i)
    words = (i * 0x10003 + 5).astype(np.uint32)
    low, high = swath.unpack_uint32_to_float_pair(words)
    assert np.array_equal(low.view(np.uint32), 0x3F800000 | (words & 0xFFFF))
    assert np.array_equal(high.view(np.uint32), 0x3F800000 | (words >> 16))
    assert np.array_equal(swath.pack_float_pair_to_uint32(low, high), words)
    longer = limit + 1
    for function, args, what in [
            (swath.range, [longer], "a generator"),
            (swath.range_int, [longer], "a generator"),
            (swath.unpack_uint32_to_float_pair, [np.zeros(longer, np.uint32)], "a checked buffer"),
            (swath.pack_float_pair_to_uint32, [np.zeros(longer, F32), np.zeros(longer, F32)],
             "a checked buffer")]:
        with pytest.raises(ValueError, match=f"{limit + 1} elements, but {what} runs as one job "
                                             f"of at most {limit}"):
            function(*args)
