# `pip install` as a user meets it from a clone: copies the source tree, makes a venv that sees
# the system's packages, installs the copy with `pip install --no-build-isolation` and no
# package index (nothing may be downloaded), imports the package from the venv with no
# PYTHONPATH and runs a kernel, then uninstalls it and checks that nothing of it is left.
#
#   cmake -DSOURCE=<source dir> -DWORK=<scratch dir> -DPYTHON=<python3> -P pip_install_check.cmake
cmake_minimum_required(VERSION 3.20)  # the policies of the project's own CMake
include(${CMAKE_CURRENT_LIST_DIR}/run_command.cmake)

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/source)
# The tree a clone has: the tracked files and any new ones not ignored (no build directories).
find_program(GIT git)
execute_process(COMMAND ${GIT} -C ${SOURCE} ls-files --cached --others --exclude-standard
                OUTPUT_VARIABLE files RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${SOURCE} is not a git checkout: this test copies the files git tracks")
endif()
string(REPLACE "\n" ";" files "${files}")
foreach(f ${files})
  if(EXISTS ${SOURCE}/${f} AND NOT IS_DIRECTORY ${SOURCE}/${f})
    get_filename_component(dir ${f} DIRECTORY)
    file(COPY ${SOURCE}/${f} DESTINATION ${WORK}/source/${dir})
  endif()
endforeach()

execute_process(COMMAND ${PYTHON} -c "import ensurepip, setuptools, wheel" RESULT_VARIABLE status
                ERROR_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PYTHON} lacks venv, setuptools or wheel: install Debian's python3-venv, "
                      "python3-setuptools and python3-wheel (scripts/setup.sh does)")
endif()
set(venv ${WORK}/venv)
run(${PYTHON} -m venv --system-site-packages ${venv})

unset(ENV{PYTHONPATH})
unset(ENV{SWATH_LIBRARY})
set(ENV{PIP_NO_INDEX} 1)
set(ENV{PIP_DISABLE_PIP_VERSION_CHECK} 1)
if(NOT DEFINED ENV{CMAKE_BUILD_PARALLEL_LEVEL})
  set(ENV{CMAKE_BUILD_PARALLEL_LEVEL} 4)
endif()
run(${venv}/bin/pip install --no-build-isolation ${WORK}/source)

# From the venv alone, not from the source tree or the build.
run(${venv}/bin/python -c "import swath, numpy as np
print(swath.__file__)
print(swath.default_engine().library)
print(swath.range_int(4, start=1).tolist())")
string(REGEX MATCH "^${venv}/lib/python[^/]*/site-packages/swath/__init__.py\n" file "${output}")
if(NOT file OR NOT output MATCHES "\n${venv}/lib/[^\n]*swath/libswath.so\n\\[1, 4, 7, 10\\]\n$")
  message(FATAL_ERROR "the pip-installed package did not run from ${venv}:\n${output}")
endif()
string(REGEX MATCH "^[^\n]*/site-packages" site "${output}")
foreach(f swath/__init__.pyi swath/py.typed)
  if(NOT EXISTS ${site}/${f})
    message(FATAL_ERROR "pip did not install ${f}")
  endif()
endforeach()
# The engine, its headers and its CMake package too, for C++ built against the venv.
foreach(f libswath-engine.so.* abi.h swathConfig.cmake)
  file(GLOB_RECURSE found ${venv}/${f})
  if(NOT found)
    message(FATAL_ERROR "pip did not install ${f} into the venv")
  endif()
endforeach()

run(${venv}/bin/pip uninstall -y swath)
file(GLOB_RECURSE left LIST_DIRECTORIES true RELATIVE ${venv} ${venv}/*)
list(FILTER left INCLUDE REGEX "swath")
if(left)
  message(FATAL_ERROR "pip uninstall left\n  ${left}")
endif()
file(REMOVE_RECURSE ${WORK})
