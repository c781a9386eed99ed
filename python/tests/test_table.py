"""The functions made from the kernel table: names, signatures, docstrings, swath.kernels()."""

import inspect
import json
import pathlib
import re

import numpy as np
import pytest

import swath

# The checked-in results of one exhaustive swath verify, which the docstrings state.
RESULTS = json.loads((pathlib.Path(__file__).resolve().parents[2] / "docs" / "accuracy.json")
                     .read_text())


@pytest.mark.parametrize("kernel_name, function", [
    ("ExpKernel", "exp"),
    ("Log1pKernel", "log1p"),
    ("IsNaNKernel", "is_nan"),
    ("CastUInt8ToIntKernel", "cast_uint8_to_int"),
    ("PackFloatPairToUInt32Kernel", "pack_float_pair_to_uint32"),
    ("NoOpUIntKernel", "no_op_uint"),
    ("CastHalfToFloatFlushDenormalsKernel", "cast_half_to_float_flush_denormals"),
    ("ThresholdedReluKernel", "thresholded_relu"),
])
def test_function_names_follow_the_rule(kernel_name, function):
    assert swath._swath._function_name(kernel_name) == function
    assert any(k.name == kernel_name and k.function == function for k in swath.kernels())


def test_every_row_is_a_function_with_unique_name():
    names = [k.function for k in swath.kernels()]
    assert names and len(set(names)) == len(names)
    assert all(callable(getattr(swath, n)) for n in names)


def test_a_star_import_hides_no_builtin():
    scope = {}
    exec("from swath import *", scope)
    assert "exp" in scope and "gelu" in scope
    assert all(name not in scope for name in ("abs", "round", "range"))
    assert swath.abs is not abs and callable(swath.range)


def test_row_fields():
    clip = next(k for k in swath.kernels() if k.name == "ClipKernel")
    assert clip.id == "4844af4a28479dc5cd5bc7183712878a" and clip.family == "arith"
    assert [(a.name, a.field, a.role, a.dtype, a.checked) for a in clip.arrays] == [
        ("input", "input", "in", np.dtype(np.float32), False),
        ("output", "output", "out", np.dtype(np.float32), False)]
    assert [(p.name, p.field, p.type, p.usual) for p in clip.params] == [
        ("min_value", "minValue", "f32", 0.0), ("max_value", "maxValue", "f32", 6.0)]
    assert clip.accuracy.cls == "exact" and clip.accuracy.nan_bits_fixed
    exp = next(k for k in swath.kernels() if k.name == "ExpKernel")
    assert exp.accuracy[:4] == ("ULP", False, "exp", 1.0)
    pack = next(k for k in swath.kernels() if k.name == "PackFloatPairToUInt32Kernel")
    assert [a.checked for a in pack.arrays] == [True, True, False]


@pytest.mark.parametrize("function, parameters", [
    ("clip", "input, *, min_value=0.0, max_value=6.0, out=None, threads=None, range_size=None, "
             "engine=None"),
    ("range", "n, *, start=0.0, delta=0.5, out=None, threads=None, range_size=None, engine=None"),
    ("is_inf", "input, *, detect_negative=True, detect_positive=True, out=None, threads=None, "
               "range_size=None, engine=None"),
    ("quantize_to_uint8", "input, *, scale=0.05, zero_point=128, out=None, threads=None, "
                          "range_size=None, engine=None"),
    ("pack_float_pair_to_uint32", "low_input, high_input, *, low_input_window=None, "
                                  "high_input_window=None, out=None, threads=None, "
                                  "range_size=None, engine=None"),
])
def test_signatures_take_the_table_usual_values(function, parameters):
    assert str(inspect.signature(getattr(swath, function))) == f"({parameters})"


def test_docstring_comes_from_the_row():
    doc = swath.selu.__doc__
    assert "SeluKernel" in doc and "steps (exp)" in doc
    assert "alpha (f32), gamma (f32)" in doc and "never cast" in doc
    assert "as a tuple" in swath.unpack_uint32_to_float_pair.__doc__
    assert "_window" in swath.unpack_uint32_to_float_pair.__doc__
    assert "Unlike NumPy: sign(nan) is +0, not NaN." in swath.sign.__doc__
    assert "log1p(-1) is NaN" in swath.log1p.__doc__ and "6e-4" in swath.log1p.__doc__


def decimal(encoded):
    return encoded.split("(")[1].rstrip(")")  # "0x3f800000 (1)" -> "1"


@pytest.mark.parametrize("kernel", RESULTS["kernels"], ids=lambda k: k["name"])
def test_docstring_states_the_measured_accuracy_and_it_holds(kernel):
    row = next(k for k in swath.kernels() if k.name == kernel["name"])
    doc = " ".join(getattr(swath, row.function).__doc__.split())
    findings = [(decimal(f["input"]), decimal(f["result"])) for path in kernel["paths"].values()
                for f in path.values() if isinstance(f, dict)]
    if not any(path["relative"] for path in kernel["paths"].values()):
        assert "Measured" not in doc  # results that are not numbers: the class says it all
        return
    assert "Measured over all 2^32 float32 inputs" in doc
    if "every finite result is exact" in doc:
        assert all(path[m]["error"] == 0 for path in kernel["paths"].values()
                   for m in ("absolute", "relative"))
        return
    # Each input the docstring names, with the result there, is a finding of the results, and
    # the kernel gives that result for it.
    claims = re.findall(r"at x = (\S+) \(result (\S+), true value", doc)
    assert claims
    for x, result in claims:
        assert (x, result) in findings
        got = getattr(swath, row.function)(np.float32(x))
        assert got == np.float32(result) or (np.isnan(got) and np.isnan(np.float32(result)))
    ulps = re.findall(r"at most ([0-9.e+-]+) ulp", doc)
    if row.accuracy.cls == "ULP":
        assert ulps and float(ulps[0]) <= row.accuracy.bound_ulp
    else:
        assert not ulps  # an exact row's distance is in its own steps; a steps row's means little


def test_docstrings_show_where_a_result_is_far_from_the_true_function():
    # The cases a user would otherwise meet unwarned.
    assert "(result 0, true value" in swath.erf.__doc__ and swath.erf(np.float32(1e-7)) == 0
    log1p = " ".join(swath.log1p.__doc__.split())
    relative = float(re.search(r"relative error at most (\S+),", log1p)[1])
    assert 1e-4 < relative < 1e-2  # the rounded sum 1 + x just above the series' range
    measured = {k["name"] for k in RESULTS["kernels"]}
    for row in swath.kernels():
        if row.name not in measured:
            assert "Measured" not in getattr(swath, row.function).__doc__


def test_defaults_are_the_usual_values():
    x = np.array([-1.0, 0.5, 7.0], dtype=np.float32)
    assert np.array_equal(swath.clip(x), [0.0, 0.5, 6.0])
    assert np.array_equal(swath.range(4), np.array([0.0, 0.5, 1.0, 1.5], np.float32))
    assert np.array_equal(swath.range_int(3, start=5), np.array([5, 8, 11], np.int32))
