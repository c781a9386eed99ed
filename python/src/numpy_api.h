// NumPy's C API for the module's translation units: one table of its functions, filled once
// when the module is imported (import_numpy_api in module.cpp).
#pragma once

#include <Python.h>

#define PY_ARRAY_UNIQUE_SYMBOL swath_python_numpy_api
#ifndef SWATH_PYTHON_IMPORTS_NUMPY
#define NO_IMPORT_ARRAY
#endif
#define NPY_NO_DEPRECATED_API NPY_1_7_API_VERSION
#include <numpy/arrayobject.h>
