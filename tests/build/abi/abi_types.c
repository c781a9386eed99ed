/* Every type abi.h declares, reachable from one exported function, so that abidw records the
 * layout of each (every field's name, type and offset, and the function types): the baseline
 * in abi-baseline/ compares them. One member per record type, named as the record, so that a
 * new kernel row on an existing record changes nothing here; which record each row reads, and
 * its size, is pinned by tests/data/kernel_catalogue.txt. */
#include "swath/abi.h"

struct SwathAbiTypes {
  SWATH_TYPE(UnaryF32Job) UnaryF32Job;
  SWATH_TYPE(AffineF32Job) AffineF32Job;
  SWATH_TYPE(ShrinkJob) ShrinkJob;
  SWATH_TYPE(ClipJob) ClipJob;
  SWATH_TYPE(AlphaF32Job) AlphaF32Job;
  SWATH_TYPE(SeluJob) SeluJob;
  SWATH_TYPE(UnaryI32Job) UnaryI32Job;
  SWATH_TYPE(AffineI32Job) AffineI32Job;
  SWATH_TYPE(ConvertJob) ConvertJob;
  SWATH_TYPE(QuantizeU8Job) QuantizeU8Job;
  SWATH_TYPE(DequantizeU8Job) DequantizeU8Job;
  SWATH_TYPE(IsNaNJob) IsNaNJob;
  SWATH_TYPE(IsInfJob) IsInfJob;
  SWATH_TYPE(RangeF32Job) RangeF32Job;
  SWATH_TYPE(RangeI32Job) RangeI32Job;
  SWATH_TYPE(NoOpJob) NoOpJob;
  SWATH_TYPE(UnpackJob) UnpackJob;
  SWATH_TYPE(PackJob) PackJob;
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

/* Every row's record has its member above: a row naming a record without one fails to build
 * here ("has no member named"). */
#define SWATH_KERNEL(id, name, family, job, ...) \
  typedef char name##_record_has_a_layout_member[sizeof(((struct SwathAbiTypes*)0)->job)];
#include "swath/kernels.def"
#undef SWATH_KERNEL
