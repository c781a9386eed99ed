"""out= placed against the inputs and the other outputs, in the same memory: the call is refused
exactly where the arrays overlap without being the very same array, and computed otherwise."""

import numpy as np
import pytest

import swath

N = 80  # one block of the widest vector path and a partial one
E = 4   # bytes of a float32 or uint32 element


def f32(memory, first_byte, count=N):
    """`count` float32 elements of `memory` (bytes) from `first_byte` on, aligned or not."""
    return memory[first_byte:first_byte + E * count].view(np.float32)


def u32(memory, first_byte, count=N):
    return memory[first_byte:first_byte + E * count].view(np.uint32)


def disjoint_words(memory):
    """Input words far from every output of a case."""
    return u32(memory, 3 * E * N)


def neg(x):
    return (x.view(np.uint32) ^ np.uint32(0x80000000)).view(np.float32)


def unpack(words):
    one = np.uint32(0x3F800000)
    return (one | (words & 0xFFFF)).view(np.float32), (one | (words >> 16)).view(np.float32)


def pack(low, high):
    return (high.view(np.uint32) << 16) | (low.view(np.uint32) & 0xFFFF)


# name: (function, reference, memory -> (inputs, out)). Positions are in bytes of one buffer.
CASES = {
    "out just before the input": (
        swath.neg, neg, lambda m: ([f32(m, E * N)], f32(m, 0))),
    "out just after the input": (
        swath.neg, neg, lambda m: ([f32(m, 0)], f32(m, E * N))),
    "out one element into the input": (
        swath.neg, neg, lambda m: ([f32(m, 0)], f32(m, E))),
    "input one element into the out": (
        swath.neg, neg, lambda m: ([f32(m, E)], f32(m, 0))),
    "out around an input of one element repeated": (
        swath.neg, neg, lambda m: ([np.broadcast_to(f32(m, 5 * E, 1), (N,))], f32(m, 0))),
    "input reversed on the out's own memory": (
        swath.neg, neg, lambda m: ([f32(m, 0)[::-1]], f32(m, 0))),
    "reversed input reaching back into the out": (
        swath.neg, neg, lambda m: ([f32(m, E * N)[::-1]], f32(m, E))),
    "out just past a reversed input's first element": (
        swath.neg, neg, lambda m: ([f32(m, 0)[::-1]], f32(m, E * N))),
    "input ending a few bytes into the out": (
        swath.neg, neg, lambda m: ([f32(m, 2)], f32(m, E * N))),
    "input a few bytes after the out's start": (
        swath.neg, neg, lambda m: ([f32(m, 2)], f32(m, 0))),
    "int8 input a few bytes into an int32 out": (
        swath.cast_int8_to_int, lambda x: x.astype(np.int32),
        lambda m: ([m[3:3 + N].view(np.int8)], m[:E * N].view(np.int32))),
    "two outputs side by side": (
        swath.unpack_uint32_to_float_pair, unpack,
        lambda m: ([disjoint_words(m)], (f32(m, 0), f32(m, E * N)))),
    "high output one element into the low": (
        swath.unpack_uint32_to_float_pair, unpack,
        lambda m: ([disjoint_words(m)], (f32(m, 0), f32(m, E)))),
    "low output one element into the high": (
        swath.unpack_uint32_to_float_pair, unpack,
        lambda m: ([disjoint_words(m)], (f32(m, E), f32(m, 0)))),
    "low output in place": (
        swath.unpack_uint32_to_float_pair, unpack,
        lambda m: ([u32(m, 0)], (f32(m, 0), f32(m, E * N)))),
    "high output in place": (
        swath.unpack_uint32_to_float_pair, unpack,
        lambda m: ([u32(m, 0)], (f32(m, E * N), f32(m, 0)))),
    "both outputs in place": (
        swath.unpack_uint32_to_float_pair, unpack,
        lambda m: ([u32(m, 0)], (f32(m, 0), f32(m, 0)))),
    "high output one element into the input, the low just before it": (
        swath.unpack_uint32_to_float_pair, unpack,
        lambda m: ([u32(m, E * N)], (f32(m, 0), f32(m, E * (N + 1))))),
    "out in place on the low input": (
        swath.pack_float_pair_to_uint32, pack,
        lambda m: ([f32(m, 0), f32(m, E * N)], u32(m, 0))),
    "out in place on the low input, the high one element into it": (
        swath.pack_float_pair_to_uint32, pack,
        lambda m: ([f32(m, 0), f32(m, E)], u32(m, 0))),
}


def address(a):
    return a.__array_interface__["data"][0]


def refused(inputs, outs):
    """The documented rule: an out= array may be the very array of an input (same memory, shape,
    strides and element size); any other overlap with an input, or between two outputs, is
    refused. Overlap is NumPy's: some byte of one array within the memory span of the other."""
    def very(a, b):  # strides of axes of length 1 place nothing
        return (address(a), a.shape, a.itemsize) == (address(b), b.shape, b.itemsize) and all(
            s == t for s, t, n in zip(a.strides, b.strides, a.shape) if n > 1)

    return any(np.may_share_memory(x, out) and not very(x, out)
               for out in outs for x in inputs) or \
        any(np.may_share_memory(outs[i], outs[j])
            for j in range(len(outs)) for i in range(j))


def as_tuple(out):
    return out if isinstance(out, tuple) else (out,)


@pytest.mark.parametrize("case", CASES)
def test_out_overlapping_an_input_or_an_output_is_refused_else_computed(case):
    function, reference, place = CASES[case]
    memory = np.random.default_rng(20270103).integers(0, 256, 4 * E * N, np.uint8)
    inputs, out = place(memory)
    before = memory.copy()
    if refused(inputs, as_tuple(out)):
        with pytest.raises(ValueError, match="overlaps"):
            function(*inputs, out=out)
        assert np.array_equal(memory, before)  # nothing written
        return
    # The outputs hold what the reference gives on the inputs as they were; every other byte of
    # the buffer is as it was.
    expected = before.copy()
    for where, values in zip(as_tuple(place(expected)[1]),
                             as_tuple(reference(*[x.copy() for x in inputs]))):
        where[...] = values
    got = function(*inputs, out=out)
    assert all(g is o for g, o in zip(as_tuple(got), as_tuple(out)))
    assert np.array_equal(memory, expected)
