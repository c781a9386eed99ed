// Every row of the kernel table has its op: a row without one fails here with one message that
// names the struct to write and the file of its family, before anything else tries to use it.
//
// For each row a stand-in of the row's name is declared in the global namespace; a name looked up
// from inside swath finds the op (in swath's unnamed namespace) first and the stand-in only where
// there is no op. The entries take the op as op_check::<Name>_op and skip a stand-in, so that
// the message above is all the compiler says.
#pragma once

#define SWATH_OP_FILE_arith "kernels/float/arithmetic.h"
#define SWATH_OP_FILE_exp_log "kernels/float/exp_log.h"
#define SWATH_OP_FILE_trig "kernels/float/trig.h"
#define SWATH_OP_FILE_activation "kernels/float/activation.h"
#define SWATH_OP_FILE_hyperbolic "kernels/float/hyperbolic.h"
#define SWATH_OP_FILE_integer "kernels/integer.h"
#define SWATH_OP_FILE_convert "kernels/convert.h"
#define SWATH_OP_FILE_sequence "kernels/sequence.h"
#define SWATH_OP_FILE_packing "kernels/packing.h"

namespace swath_missing_op {
template <class T>
concept Missing = requires {
  T::kSwathMissingOp;
};
}  // namespace swath_missing_op

#define SWATH_KERNEL(id, name, family, ...)       \
  struct name {                                   \
    static constexpr bool kSwathMissingOp = true; \
  };
#include "swath/kernels.def"
#undef SWATH_KERNEL

namespace swath::op_check {
#define SWATH_KERNEL(id, name, family, ...)                                                        \
  static_assert(!swath_missing_op::Missing<name>,                                                  \
                "the kernel table has a row " #name " but no op of that name: write struct " #name \
                " in " SWATH_OP_FILE_##family " (kernels/op_shapes.h gives the shapes)");          \
  using name##_op = name;
#include "swath/kernels.def"
#undef SWATH_KERNEL
}  // namespace swath::op_check
