// Every kernel's element operation, by family. Included once per instruction-set unit, after
// that unit's lane layer.
#pragma once

#include "kernels/float/arithmetic.h"
