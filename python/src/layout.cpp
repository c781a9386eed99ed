/*
 * Computes the dense strides a job's arrays share, and tests or creates NumPy arrays against them.
 * c_order() and order_like() choose an order of the axes and dense() turns it into strides, so
 * ndim and shape must be set beforehand. has_layout() and new_array() then read the finished
 * layout, scaling its element strides to bytes.
 */
#include "layout.h"

#include <pybind11/pybind11.h>

#include <algorithm>
#include <cstdlib>

namespace swath::python {
namespace {

// Dense strides for the axes taken from the fastest: order[ndim-1] varies fastest.
void dense(Layout& layout, const int* order) {
  // Shape (2, 3) gives strides (3, 1) for order {0, 1} and (1, 2) for order {1, 0}. An axis of
  // length 0 counts as 1, so that it does not turn the other strides into 0.
  npy_intp running = 1;
  for (int i = layout.ndim - 1; i >= 0; --i) {
    layout.strides[order[i]] = running;
    running *= std::max<npy_intp>(layout.shape[order[i]], 1);
  }
  // The strides are compared rather than the order, so moving an axis of length 1 still counts as
  // C order.
  layout.c = true;
  running = 1;
  for (int d = layout.ndim - 1; d >= 0; --d) {
    if (layout.shape[d] > 1 && layout.strides[d] != running) layout.c = false;
    running *= std::max<npy_intp>(layout.shape[d], 1);
  }
}

}  // namespace

int64_t Layout::size() const {
  int64_t n = 1;
  for (int d = 0; d < ndim; ++d) n *= shape[d];
  return n;
}

void c_order(Layout& layout) {
  int order[NPY_MAXDIMS];
  for (int d = 0; d < layout.ndim; ++d) order[d] = d;
  dense(layout, order);
}

void order_like(Layout& layout, PyArrayObject* a) {
  int order[NPY_MAXDIMS];
  for (int d = 0; d < layout.ndim; ++d) order[d] = d;
  // A stable insertion sort: a handful of axes, and std::stable_sort would allocate.
  for (int i = 1; i < layout.ndim; ++i) {
    const int axis = order[i];
    // Magnitudes are compared, so a reversed axis ranks like a forward one. The strict < below
    // leaves equal strides in C order.
    const npy_intp stride = std::labs(PyArray_STRIDE(a, axis));
    int j = i;
    for (; j > 0 && std::labs(PyArray_STRIDE(a, order[j - 1])) < stride; --j)
      order[j] = order[j - 1];
    order[j] = axis;
  }
  dense(layout, order);
}

bool has_layout(const Layout& layout, PyArrayObject* a) {
  if (PyArray_SIZE(a) == 0)
    return true;  // no element to place (NumPy gives such arrays any strides)
  const npy_intp item = PyArray_ITEMSIZE(a);
  for (int d = 0; d < layout.ndim; ++d) {
    // Layout strides are positive, so a reversed axis longer than 1 fails here.
    if (layout.shape[d] > 1 && PyArray_STRIDE(a, d) != layout.strides[d] * item) return false;
  }
  return true;
}

Ref new_array(const Layout& layout, PyArray_Descr* descr) {
  Py_INCREF(descr);  // stolen by either call
  PyObject* made;
  if (layout.c) {
    made = PyArray_Empty(layout.ndim, const_cast<npy_intp*>(layout.shape), descr, 0);
  } else {
    npy_intp strides[NPY_MAXDIMS];
    for (int d = 0; d < layout.ndim; ++d) strides[d] = layout.strides[d] * descr->elsize;
    // With null data NumPy allocates the memory itself and keeps the strides given; being dense,
    // they stay within it.
    made = PyArray_NewFromDescr(&PyArray_Type, descr, layout.ndim,
                                const_cast<npy_intp*>(layout.shape), strides, nullptr, 0, nullptr);
  }
  if (!made) throw pybind11::error_already_set();
  return Ref::steal(made);
}

Extent extent_of(PyArrayObject* a) {
  if (PyArray_SIZE(a) == 0) return {};
  auto begin = reinterpret_cast<uintptr_t>(PyArray_DATA(a));
  // The end lies one item past the last element. Five 8-byte items at stride -8 have a span of
  // -32, so the extent runs from data-32 to data+8, which is 40 bytes.
  uintptr_t end = begin + static_cast<uintptr_t>(PyArray_ITEMSIZE(a));
  for (int d = 0; d < PyArray_NDIM(a); ++d) {
    const npy_intp span = PyArray_STRIDE(a, d) * (PyArray_DIM(a, d) - 1);
    if (span < 0)
      begin -= static_cast<uintptr_t>(-span);
    else
      end += static_cast<uintptr_t>(span);
  }
  return {begin, end};
}

}  // namespace swath::python
