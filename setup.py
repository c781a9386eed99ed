"""pip's build of the swath package, through the project's CMake.

CMake builds the kernel library, the engine and the Python module for the interpreter that runs
pip, and `cmake --install` stages them under a prefix. The staged tree becomes the wheel: the
Python package goes where the interpreter's compiled modules go, everything else (the libraries,
headers, CMake and pkg-config files) is data relative to the prefix, so that installed into a
venv the venv holds the tree `cmake --install --prefix <venv>` would make, whose relative paths
(the module's RPATH, its search for libswath.so) hold as they do there. SWATH_CMAKE_ARGS adds
CMake options (-DSWATH_BUILD_TOOLS=ON builds the command into the venv's bin too);
CMAKE_BUILD_PARALLEL_LEVEL sets the build's jobs (default: every CPU).
"""
import os
import pathlib
import re
import shlex
import shutil
import subprocess
import sys
import sysconfig

from setuptools import Distribution, setup
from setuptools.command.build_ext import build_ext

ROOT = pathlib.Path(__file__).resolve().parent


def require_build_modules():
    """pip's build needs wheel (without it setuptools stops at "invalid command 'bdist_wheel'")
    and NumPy (the module calls its C API): name what this interpreter lacks and the way out."""
    missing = []
    for name in ("wheel", "numpy"):
        try:
            __import__(name)
        except ImportError:
            missing.append(name)
    if missing:
        sys.exit(f"swath: {sys.executable} has no {' and no '.join(missing)}, which the build "
                 "needs: make the venv from Debian's interpreter, `/usr/bin/python3 -m venv "
                 "--system-site-packages v`, with python3-wheel and python3-numpy installed")


def project_version():
    match = re.search(r"project\(swath VERSION ([0-9.]+)", (ROOT / "CMakeLists.txt").read_text())
    return match.group(1)


def python_dir():
    """Where this interpreter's installs put compiled modules, relative to where they put data
    (the prefix): lib/python3.X/site-packages in a venv."""
    paths = sysconfig.get_paths()
    return os.path.relpath(paths["platlib"], paths["data"])


class BinaryDistribution(Distribution):
    """The wheel holds compiled code for this platform, though no setuptools extension."""

    def has_ext_modules(self):
        return True


class CMakeBuild(build_ext):
    def run(self):
        temp = pathlib.Path(self.build_temp).resolve()
        build, stage = temp / "cmake", temp / "stage"
        package_dir = python_dir()
        configure = ["cmake", "-S", str(ROOT), "-B", str(build), "-DCMAKE_BUILD_TYPE=Release",
                     f"-DPython_EXECUTABLE={sys.executable}", "-DSWATH_BUILD_TOOLS=OFF",
                     "-DSWATH_BUILD_TESTS=OFF", "-DSWATH_BUILD_BENCH=OFF",
                     f"-DSWATH_PYTHON_INSTALL_DIR={package_dir}"]
        configure += shlex.split(os.environ.get("SWATH_CMAKE_ARGS", ""))
        jobs = [] if os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") else ["-j", str(os.cpu_count())]
        shutil.rmtree(stage, ignore_errors=True)
        for command in (configure, ["cmake", "--build", str(build), *jobs],
                        ["cmake", "--install", str(build), "--prefix", str(stage)]):
            subprocess.run(command, check=True)

        staged_package = stage / package_dir / "swath"
        if not list(staged_package.glob("_swath*.so")):
            sys.exit("swath: CMake built no Python module (it needs pybind11-dev, python3-dev "
                     "and NumPy for this interpreter; its output above says what is missing)")
        # The package into the wheel's own directory; the rest as data, one entry per directory.
        shutil.copytree(staged_package, pathlib.Path(self.build_lib) / "swath", dirs_exist_ok=True)
        data = {}
        for path in sorted(stage.rglob("*")):
            if path.is_dir() or staged_package in path.parents:
                continue
            data.setdefault(str(path.parent.relative_to(stage)), []).append(str(path))
        self.distribution.data_files = sorted(data.items())


require_build_modules()
setup(
    version=project_version(),
    distclass=BinaryDistribution,
    cmdclass={"build_ext": CMakeBuild},
    # setuptools' own build and metadata directories, apart from CMake's build/.
    options={"build": {"build_base": "build-pip"}, "egg_info": {"egg_base": "build-pip"}},
)
