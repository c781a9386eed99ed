// What every argument check of the module shares: the kernel's name for messages and the test
// of an int against its range.
#pragma once

#include <Python.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "swath/engine.h"

namespace swath::python {

// The kernel's name for messages: "swath.exp (ExpKernel)".
std::string who(const KernelInfo& kernel);

// The name of an object's type, for messages ("float", "str").
std::string type_name(PyObject* value);

// The repr of a Python value, for messages.
std::string repr(PyObject* value);

// A Python int (anything with __index__, not a float) in [low, high]: a TypeError for a value
// that is not an int and a ValueError outside the range, both naming `what` (made only for a
// message); `why` explains the bounds.
int64_t int_in(PyObject* value, int64_t low, int64_t high, std::string_view what,
               std::string_view why = {});

template <typename What>
int64_t int_in(PyObject* value, int64_t low, int64_t high, const What& what,
               std::string_view why = {}) {
  // The common case without building the name: an exact int within the range.
  if (PyLong_CheckExact(value)) {
    int overflow = 0;
    const long long v = PyLong_AsLongLongAndOverflow(value, &overflow);
    if (!overflow && v >= low && v <= high) return v;
  }
  return int_in(value, low, high, std::string_view(what()), why);
}

}  // namespace swath::python
