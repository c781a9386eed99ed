/*
 * Converts Python values to range-checked C++ integers and builds the text for refusals; a pending
 * Python error is cleared before falling back to other text or throwing a pybind11 exception.
 */
#include "arguments.h"

#include <pybind11/pybind11.h>

#include "names.h"
#include "py_ref.h"

namespace swath::python {

std::string who(const KernelInfo& kernel) {
  return "swath." + function_name(kernel.name) + " (" + std::string(kernel.name) + ")";
}

std::string type_name(PyObject* value) { return Py_TYPE(value)->tp_name; }

std::string repr(PyObject* value) {
  Ref text = Ref::steal(PyObject_Repr(value));
  if (!text) {
    // A raising __repr__ leaves its error set, which would outlive the message being built.
    PyErr_Clear();
    return "<" + type_name(value) + ">";
  }
  // The bytes belong to the string object, so text must live until they are copied into the
  // result.
  const char* utf8 = PyUnicode_AsUTF8(text.get());
  if (!utf8) PyErr_Clear();
  return utf8 ? utf8 : "?";
}

int64_t int_in(PyObject* value, int64_t low, int64_t high, std::string_view what,
               std::string_view why) {
  namespace py = pybind11;
  // A float, or a NumPy float scalar, has no __index__; bool is an int, as in Python.
  Ref index = Ref::steal(PyNumber_Index(value));
  if (!index) {
    PyErr_Clear();
    throw py::type_error(std::string(what) + " must be an int, not " + type_name(value));
  }
  int overflow = 0;
  const long long v = PyLong_AsLongLongAndOverflow(index.get(), &overflow);
  // On overflow v is -1, which may lie within the bounds: 2**64 with low -1 would pass without the
  // flag.
  if (overflow || v < low || v > high) {
    throw py::value_error(std::string(what) + "=" + repr(index.get()) + " is outside [" +
                          std::to_string(low) + ", " + std::to_string(high) + "]" +
                          std::string(why));
  }
  return v;
}

}  // namespace swath::python
