// The parts of the reference table, one per source, joined by kernel_references().
#pragma once

#include <span>

#include "accuracy/kernel_reference.h"

namespace swath::accuracy {

// Float arithmetic and rounding, exponentials and logarithms, trigonometric, activation and
// hyperbolic rows.
std::span<const KernelReference> float_kernel_references();
// Integer, conversion, predicate, sequence and packing rows.
std::span<const KernelReference> integer_kernel_references();

}  // namespace swath::accuracy
