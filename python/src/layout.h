// The memory layout one job's arrays share. The kernels index every array by one flat index,
// so each array of a job holds its elements densely in one order of the axes: C order, or the
// order of an input's or out='s axes (NumPy's order 'K').
#pragma once

#include <cstdint>

#include "numpy_api.h"
#include "py_ref.h"

namespace swath::python {

struct Layout {
  int ndim = 0;
  npy_intp shape[NPY_MAXDIMS];
  npy_intp strides[NPY_MAXDIMS];  // in elements, dense
  bool c = true;                  // C order (axes of length 1 aside)
  int64_t size() const;
};

// The layout's shape in C order.
void c_order(Layout& layout);
// The layout's shape in the order of `a`'s axes, largest stride first (ties in C order).
void order_like(Layout& layout, PyArrayObject* a);
// Whether `a`, of the layout's shape, holds its elements densely in the layout's order.
bool has_layout(const Layout& layout, PyArrayObject* a);
// A new array of the layout and `descr`.
Ref new_array(const Layout& layout, PyArray_Descr* descr);

// The bytes an array's elements span, from strides; empty for an empty array.
struct Extent {
  uintptr_t begin = 0, end = 0;
  bool empty() const { return begin == end; }
  bool overlaps(const Extent& o) const {
    return !empty() && !o.empty() && begin < o.end && o.begin < end;
  }
  bool operator==(const Extent&) const = default;
};
Extent extent_of(PyArrayObject* a);

}  // namespace swath::python
