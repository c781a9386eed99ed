// A kernel function's arguments: the names it takes, in the order of its slots, and the binding
// of a call's positional and keyword arguments to those slots.
#pragma once

#include <Python.h>

#include <array>
#include <cstddef>
#include <string>

#include "swath/engine.h"

namespace swath::python {

inline constexpr int kMaxArrays = 4;  // arrays of one kernel's record
inline constexpr int kMaxParams = 4;  // parameters of one kernel's record
inline constexpr int kOptions = 4;    // out, threads, range_size, engine
inline constexpr int kMaxSlots = kMaxArrays + kMaxParams + kMaxArrays + kOptions;

// The slots of a call, in this order: the arrays read (a generator: its length n), the
// parameters, a window per checked array, then the options. A slot left out is null.
struct KernelSignature {
  std::size_t index;  // the row in kernel_table()
  const KernelInfo* kernel;
  bool generator;  // reads no array: its one argument is the length
  int reads, params, windows;
  std::array<const ArrayInfo*, kMaxArrays> read{};     // the arrays read, in record order
  std::array<const ArrayInfo*, kMaxArrays> checked{};  // the checked arrays, in record order
  std::array<PyObject*, kMaxSlots> names{};            // interned, never released
  std::string function;                                // "exp"

  int slots() const { return reads + params + windows + kOptions; }
  int out() const { return reads + params + windows; }
  int threads() const { return out() + 1; }
  int range_size() const { return out() + 2; }
  int engine() const { return out() + 3; }
};

// The signature of row `index` (bounds-checked: an IndexError outside the table), made on first
// use. Call with the GIL held.
const KernelSignature& kernel_signature(std::size_t index);

// Puts a vectorcall's arguments into `slots` (borrowed references), as Python binds a function
// of the signature (reads..., *, keywords...); a TypeError for a call Python would refuse.
void bind_arguments(const KernelSignature& signature, PyObject* const* args, Py_ssize_t nargs,
                    PyObject* kwnames, PyObject** slots);

}  // namespace swath::python
