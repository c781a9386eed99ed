"""Every kernel of the table gives the same bits as `swath run` on the same data, and the
package reports the command's version."""

import os
import subprocess

import numpy as np
import pytest

import swath
from conftest import bits, random_array

SHAPE = (3, 347)  # several blocks and a tail per range, and more than one dimension


def setting(param):
    """A parameter's usual value as `swath run --set` takes it."""
    if param.type == "f32":
        return repr(float(np.float32(param.usual)))
    return str(int(param.usual))


@pytest.mark.parametrize("kernel", swath.kernels(), ids=lambda k: k.function)
def test_matches_swath_run(kernel, tmp_path, rng):
    command = [os.environ["SWATH_COMMAND"], "run", kernel.name]
    inputs = []
    for array in kernel.arrays:
        if array.role != "out":
            values = random_array(array.dtype, SHAPE, rng)
            np.save(tmp_path / f"{array.field}.in.npy", values)
            command += ["--in", f"{array.field}={tmp_path / array.field}.in.npy"]
            inputs.append(values)
        if array.role != "in":
            command += ["--out", f"{array.field}={tmp_path / array.field}.out.npy"]
    if not inputs:
        command += ["--n", str(np.prod(SHAPE))]
    command += [arg for p in kernel.params for arg in ("--set", f"{p.field}={setting(p)}")]
    subprocess.run(command, check=True, capture_output=True)

    result = getattr(swath, kernel.function)(*(inputs or [int(np.prod(SHAPE))]))
    results = result if isinstance(result, tuple) else (result,)
    written = [a for a in kernel.arrays if a.role != "in"]
    assert len(results) == len(written)
    for array, got in zip(written, results):
        want = np.load(tmp_path / f"{array.field}.out.npy")
        assert got.dtype == array.dtype and got.shape == want.shape
        assert np.array_equal(bits(got), bits(want)), f"{kernel.name}: {array.field} differs"


def test_version_is_the_commands():
    shown = subprocess.run([os.environ["SWATH_COMMAND"], "--version"], check=True,
                           capture_output=True, text=True).stdout.split()
    assert shown == ["swath", swath.__version__]
