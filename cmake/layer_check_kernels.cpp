// Every header of kernels/, compiled with only what the kernels' layer may include (see
// cmake/layers.cmake). Never linked.

// The lane layers first: the ops are written over them.
#include "kernels/all_ops.h"
#include "kernels/kernel_rows.h"
#include "kernels/op_shapes.h"
#include "kernels/simd/avx2.h"
#include "kernels/simd/avx512.h"
#include "kernels/simd/lane_types.h"
#include "kernels/simd/scalar.h"
