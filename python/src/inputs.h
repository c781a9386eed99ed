// How one argument a kernel reads becomes a NumPy array of the kernel's element type: typed
// arrays and NumPy scalars as they are (never cast), Python numbers and (nested) lists of them
// weakly typed, taking the kernel's type where they fit it.
#pragma once

#include <string>

#include "kernel_signature.h"
#include "numpy_api.h"
#include "py_ref.h"
#include "swath/engine.h"

namespace swath::python {

// An argument's name for messages, made only for one: "swath.exp (ExpKernel): input".
struct ArgName {
  const KernelSignature* signature;
  int slot;
  std::string text() const;
};

struct TakenInput {
  Ref array;    // an ndarray of the element type, in any layout or byte order
  bool shared;  // the array's memory may be the caller's (it may overlap out=)
};

// `what` names the argument in messages. Raises TypeError for
// another dtype, a masked array, a Python float for an integer input, a Python int or float for
// a bool input and anything that is not a number; OverflowError for an int outside the type's
// range; ValueError for a float beyond a float type's range and for a ragged list.
TakenInput take_input(PyObject* value, ElemType type, const ArgName& what);

// True for a dask.array.Array (without importing Dask where it is not imported yet).
bool is_dask_array(PyObject* value);

// The element type's native NumPy dtype; borrowed, never released.
PyArray_Descr* element_descr(ElemType type);

// The element type in any byte order: the kind and size match.
inline bool same_type(const PyArray_Descr* have, const PyArray_Descr* want) {
  return have->kind == want->kind && have->elsize == want->elsize;
}

// A dtype as NumPy prints it: "float32", ">f4".
std::string dtype_text(const PyArray_Descr* d);

// Refuses a numpy.ma.MaskedArray, whose mask the kernel would drop (TypeError).
void refuse_masked(PyObject* value, const ArgName& what);

}  // namespace swath::python
