"""The package's type stub (__init__.pyi, generated from the table) as type checkers see it."""

import os
import pathlib
import subprocess
import sys
import textwrap

import pytest

import swath

PACKAGE = pathlib.Path(swath.__file__).parent
ALLOWLIST = pathlib.Path(__file__).with_name("stubtest_allowlist.txt")


def test_the_package_ships_its_stub():
    assert (PACKAGE / "__init__.pyi").is_file() and (PACKAGE / "py.typed").is_file()


def mypy_environment(tmp_path):
    pytest.importorskip("mypy")
    return dict(os.environ, MYPYPATH=str(PACKAGE.parent), PYTHONPATH=str(PACKAGE.parent),
                MYPY_CACHE_DIR=str(tmp_path / "cache"))


def test_the_stub_matches_every_function_of_the_module(tmp_path):
    # stubtest imports the package and compares each name, signature and default with the stub.
    run = subprocess.run([sys.executable, "-m", "mypy.stubtest", "swath", "--allowlist",
                          str(ALLOWLIST)], env=mypy_environment(tmp_path), capture_output=True,
                         text=True, timeout=240, cwd=tmp_path)
    assert run.returncode == 0, run.stdout + run.stderr


def test_a_type_checker_sees_signatures_and_result_types(tmp_path):
    sample = tmp_path / "sample.py"
    sample.write_text(textwrap.dedent("""\
        import numpy as np
        import swath
        x = np.linspace(-1, 1, 8, dtype=np.float32)
        reveal_type(swath.gelu(x))
        reveal_type(swath.exp(np.float32(1)))
        reveal_type(swath.is_nan(x))
        reveal_type(swath.unpack_uint32_to_float_pair(np.arange(3, dtype=np.uint32)))
        reveal_type(swath.range_int(4, start=1))
        swath.clip(x, max_valu=1.0)
        swath.exp(x, threads="2")
    """))
    run = subprocess.run([sys.executable, "-m", "mypy", "--no-incremental", str(sample)],
                         env=mypy_environment(tmp_path),
                         capture_output=True, text=True, timeout=240, cwd=tmp_path)
    lines = run.stdout.splitlines()
    revealed = [line.split("Revealed type is ")[1] for line in lines if "Revealed type" in line]
    f32 = "numpy.ndarray[Any, numpy.dtype[numpy.floating[numpy._typing._32Bit]]]"
    assert revealed == [f'"{f32}"', '"numpy.floating[numpy._typing._32Bit]"',
                        '"numpy.ndarray[Any, numpy.dtype[numpy.signedinteger[numpy._typing._32Bit]]]"',
                        f'"Tuple[{f32}, {f32}]"',
                        '"numpy.ndarray[Any, numpy.dtype[numpy.signedinteger[numpy._typing._32Bit]]]"']
    errors = [line for line in lines if ": error:" in line]
    assert len(errors) == 2 and "sample.py:9:" in errors[0] and "sample.py:10:" in errors[1], run.stdout
