"""Shared helpers of the swath package's tests."""

import os

import numpy as np
import pytest

import swath

# Float inputs mix these in among random bit patterns: zeros, subnormals, the largest values,
# infinities, quiet and signalling NaNs, halves and integers.
SPECIAL_F32 = np.array([0x00000000, 0x80000000, 0x00000001, 0x807FFFFF, 0x7F7FFFFF, 0xFF7FFFFF,
                        0x7F800000, 0xFF800000, 0x7FC00000, 0x7FA00001, 0x3F000000, 0xBFC00000,
                        0x3F800000, 0x4B000001], dtype=np.uint32)
SPECIAL_F16 = np.array([0x0000, 0x8000, 0x0001, 0x03FF, 0x7BFF, 0x7C00, 0xFC00, 0x7E00, 0x7D01,
                        0x3800], dtype=np.uint16)

# The CPUs this process may run on, the module engine's default size (CI may pin it to two, or
# one): a test asks the module engine for at most this many threads.
CPUS = len(os.sched_getaffinity(0))


def random_array(dtype, shape, rng):
    """An array of `dtype` and `shape` holding random bit patterns, float specials mixed in."""
    dtype = np.dtype(dtype)
    count = int(np.prod(shape))
    raw = rng.integers(0, 256, size=count * dtype.itemsize, dtype=np.uint8)
    if dtype == np.bool_:
        raw = raw % 2  # NumPy's bool holds 0 or 1
    values = raw.view(dtype).copy()
    specials = {np.dtype(np.float32): SPECIAL_F32, np.dtype(np.float16): SPECIAL_F16}.get(dtype)
    if specials is not None:
        where = rng.choice(count, size=min(count, 4 * len(specials)), replace=False)
        values[where] = np.resize(specials, len(where)).view(dtype)
    return values.reshape(shape)


@pytest.fixture
def rng():
    return np.random.default_rng(20261221)


@pytest.fixture
def job_length_limit():
    """Sets the test-only job-length limit for one test and restores it afterwards."""
    before = swath._swath._job_length_limit()
    yield swath._swath._set_job_length_limit
    swath._swath._set_job_length_limit(before)


def bits(array):
    """The bytes of an array, for bit-for-bit comparison."""
    return np.ascontiguousarray(array).view(np.uint8)
