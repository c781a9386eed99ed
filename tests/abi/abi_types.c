/* Every type abi.h declares, reachable from one exported function, so that abidw records the
 * layout of each (every field's name, type and offset, and the function types): the baseline
 * in abi-baseline/ compares them. One member per kernel table row, by the record the row names. */
#include "swath/abi.h"

struct SwathAbiTypes {
#define SWATH_KERNEL(id, name, family, job, ...) SWATH_TYPE(job) name;
#include "swath/kernels.def"
#undef SWATH_KERNEL
  SwathElementRange range;
  SwathAbortFrame* frame;
  SwathHostAbortFn abort;
  SwathClaimRangeFn claimRange;
  SwathPatchRangeWindowsFn patchRangeWindows;
  SwathHalfToFloatFn halfToFloat;
  SwathFloatToHalfFn floatToHalf;
  SwathSafetyCheckFn check;
  SwathHostResolver resolver;
  SwathFrameChainAccessor frameChain;
  SwathKernelEntry entry;
  SwathInitializeFn initialize;
  SwathSetupAbortFn setupAbort;
  SwathStaticsFn statics;
};

void swath_abi_types(struct SwathAbiTypes* types);
void swath_abi_types(struct SwathAbiTypes* types) { (void)types; }
