"""The kernels over Dask arrays: map_blocks, swath.dask.map, and a cluster of worker processes."""

import functools

import numpy as np
import pytest

dask = pytest.importorskip("dask")
import dask.array as da  # noqa: E402

import swath  # noqa: E402
import swath.dask  # noqa: E402


@pytest.fixture
def x():
    values = np.random.default_rng(7).standard_normal(10000).astype(np.float32)
    return values, da.from_array(values, chunks=3000)


def test_map_blocks_with_the_functions(x):
    values, chunked = x
    with dask.config.set(scheduler="threads"):
        assert np.array_equal(da.map_blocks(swath.neg, chunked).compute(), -values)
        clipped = np.minimum(np.maximum(values, 0.0), 1.0)
        assert np.array_equal(chunked.map_blocks(swath.clip, max_value=1.0).compute(), clipped)
        partial = functools.partial(swath.clip, max_value=1.0)
        assert np.array_equal(chunked.map_blocks(partial).compute(), clipped)
        assert chunked.map_blocks(swath.gelu).dtype == np.float32


def test_map_picks_dtypes_and_returns_each_output(x):
    values, chunked = x
    as_int = swath.dask.map(swath.cast_float_to_int, chunked * 100)
    assert as_int.dtype == np.int32
    assert np.array_equal(as_int.compute(), np.trunc(values * 100).astype(np.int32))
    words = da.from_array(np.arange(5000, dtype=np.uint32) * 0x10003, chunks=1200)
    low, high = swath.dask.map("unpack_uint32_to_float_pair", words)
    assert low.dtype == high.dtype == np.float32
    assert np.array_equal(low.compute().view(np.uint32), 0x3F800000 | (words.compute() & 0xFFFF))
    packed = swath.dask.map("PackFloatPairToUInt32Kernel", low, high)
    assert np.array_equal(packed.compute(), words.compute())


@pytest.mark.parametrize("kernel, arrays, error, message", [
    (swath.exp, [da.zeros(4, dtype=np.float64)], TypeError, "input has dtype float64"),
    (swath.range, [da.zeros(4, dtype=np.float32)], TypeError, "reads no array"),
    (swath.pack_float_pair_to_uint32, [da.zeros(4, dtype=np.float32)], TypeError,
     "reads 2 array"),
    ("nonesuch", [da.zeros(4)], ValueError, "names no Swath kernel"),
    # Functions named like a kernel's are not that kernel: the row is never found by __name__.
    (np.exp, [da.zeros(4, dtype=np.float32)], TypeError, "not one of swath's kernel functions"),
    (abs, [da.zeros(4, dtype=np.float32)], TypeError, "not one of swath's kernel functions"),
    (functools.partial(swath.clip, max_value=1.0), [da.zeros(4, dtype=np.float32)], TypeError,
     "not one of swath's kernel functions"),
    (swath.pack_float_pair_to_uint32,
     [da.zeros(4, dtype=np.float32), da.zeros(5, dtype=np.float32)], ValueError,
     r"shapes \(4,\), \(5,\) do not broadcast"),
])
def test_map_refuses_bad_requests(kernel, arrays, error, message):
    with pytest.raises(error, match=message):
        swath.dask.map(kernel, *arrays)


def test_map_rechunks_and_broadcasts_inputs_chunked_differently():
    words = np.arange(6 * 100, dtype=np.uint32).reshape(6, 100) * 0x10003
    # The kernel's halves: each in the low mantissa bits of a float of exponent 1.0.
    low = (0x3F800000 | (words & 0xFFFF)).view(np.float32)
    high = (0x3F800000 | (words >> 16)).view(np.float32)
    packed = swath.dask.map(swath.pack_float_pair_to_uint32, da.from_array(low, chunks=(4, 30)),
                            da.from_array(high, chunks=(5, 40)))
    assert packed.chunks == ((4, 2), (30, 30, 30, 10))
    assert np.array_equal(packed.compute(), words)
    # One row of highs against every row of lows, and the two outputs of a split, likewise.
    row = swath.dask.map(swath.pack_float_pair_to_uint32, da.from_array(low, chunks=(3, 50)),
                         da.from_array(high[2], chunks=7))
    assert np.array_equal(row.compute(), (words & 0xFFFF) | (words[2] >> 16 << 16))


@pytest.mark.filterwarnings("ignore::DeprecationWarning:tornado")
def test_a_cluster_of_worker_processes():
    distributed = pytest.importorskip("distributed")
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                  dashboard_address=":0") as cluster, \
            distributed.Client(cluster) as client:
        client.run(swath.set_threads, 2)  # threads per worker, set once
        values = np.random.default_rng(3).standard_normal(40000).astype(np.float32)
        chunked = da.from_array(values, chunks=5000)
        assert np.array_equal(client.compute(chunked.map_blocks(swath.neg)).result(), -values)
        partial = functools.partial(swath.clip, min_value=-1.0, max_value=1.0)
        got = client.compute(swath.dask.map(partial.func, chunked, **partial.keywords)).result()
        assert np.array_equal(got, np.clip(values, -1, 1))
        engines = client.run(lambda: (swath.default_engine().pid, swath.default_engine().threads))
        assert len({pid for pid, _ in engines.values()}) == 2
        assert {threads for _, threads in engines.values()} == {2}
        # Blocks of 4000 fit the window [0...3999]; the last block, of 8000, does not.
        ones = da.from_array(np.ones(16000, np.float32), chunks=(4000, 4000, 8000))
        aborting = swath.dask.map(swath.pack_float_pair_to_uint32, ones, ones,
                                  low_input_window=(0, 3999), threads=1)
        with pytest.raises(swath.KernelAbort, match="Index 4000 is outside the window") as e:
            client.compute(aborting).result()
        assert e.value.type_name == "IndexOutOfRange"
