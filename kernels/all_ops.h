// Every kernel's element operation, by family. Included once per instruction-set unit, after
// that unit's lane layer; each row of the kernel table must have its op (kernels/op_check.h).
#pragma once

#include "kernels/convert.h"
#include "kernels/float/activation.h"
#include "kernels/float/arithmetic.h"
#include "kernels/float/exp_log.h"
#include "kernels/float/hyperbolic.h"
#include "kernels/float/trig.h"
#include "kernels/integer.h"
#include "kernels/packing.h"
#include "kernels/sequence.h"
#include "kernels/op_check.h"
