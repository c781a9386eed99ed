// Compiled before every other unit of the library (cmake/library.cmake): a table row without
// its op fails here, once, with the message of kernels/op_check.h.
#include "kernels/simd/scalar.h"
#include "kernels/all_ops.h"
