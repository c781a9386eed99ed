// swath._swath.Function: the type of the package's kernel functions. A call goes from Python
// straight to C++ (vectorcall): the arguments are bound to the kernel's signature and the job
// runs, with no Python frame in between. Each function carries its name, signature and
// docstring in its own attributes, which the package sets from the kernel's row.
#pragma once

#include <Python.h>

#include <cstddef>

namespace swath::python {

// Readies the type and adds it to `module` as Function; call once, at import.
void add_function_type(PyObject* module);

// A new function for row `index` of the kernel table (an IndexError outside it), named after
// its kernel and belonging to the module "swath".
PyObject* make_function(std::size_t index);

// Seconds per job of the job that `function` would run for these arguments, run `repeats` times
// through the engine with nothing of Python in between.
double function_engine_seconds(PyObject* function, int64_t repeats, PyObject* const* args,
                               Py_ssize_t nargs, PyObject* kwnames);

// Raises the C++ exception in flight as the Python exception the module's translators make.
void raise_current_exception();

}  // namespace swath::python
