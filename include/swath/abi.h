/* The binary interface between a host engine and libswath.so.
 *
 * Everything a host needs to drive the kernels: the shapes of the exported functions, the
 * host functions the library asks for by name, and one JobData record per job layout. The
 * records are plain C structs with fixed offsets so that any FFI can mirror them; the kernel
 * table that says which record each kernel reads is kernels.def beside this file.
 *
 * Names. C++ declares every type in namespace swath under the name the kernel table uses
 * (swath::ClipJob, swath::KernelEntry). C declares the same type with the prefix Swath
 * (SwathClipJob, SwathKernelEntry): SWATH_TYPE(name) is the type's name in the language that
 * includes this header. Macros carry the prefix SWATH_ in both. Compiles as C11 and later and
 * as C++11 and later, warning-free with -Wall -Wextra -pedantic. */
#ifndef SWATH_ABI_H
#define SWATH_ABI_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define SWATH_TYPE(name) name
namespace swath {
extern "C" {
#else
#define SWATH_TYPE(name) Swath##name
#endif

/* ---- Ranges and frames ------------------------------------------------------------------ */

/* Half-open window [begin, end) of element indices handed out by the host. */
typedef struct SWATH_TYPE(ElementRange) {
  int32_t begin;
  int32_t end;
} SWATH_TYPE(ElementRange);

/* The record a kernel entry links into its thread's frame chain while it runs. Its layout
 * belongs to the library; a host only stores and compares its address. */
typedef struct SWATH_TYPE(AbortFrame) SWATH_TYPE(AbortFrame);

/* ---- Host functions the library calls ----------------------------------------------------- */

#define SWATH_HOST_ABORT "host.abort"
#define SWATH_HOST_CLAIM_RANGE "host.jobs.claim_range"
#define SWATH_HOST_PATCH_RANGE_WINDOWS "host.jobs.patch_range_windows"
#define SWATH_HOST_HALF_TO_FLOAT "host.math.half_to_float"
#define SWATH_HOST_FLOAT_TO_HALF "host.math.float_to_half"
#define SWATH_HOST_CHECK_READ "host.safety.check_read"
#define SWATH_HOST_CHECK_WRITE "host.safety.check_write"

/* The host's safety handle: a version word it maintains and the version this handle expects. */
typedef struct SWATH_TYPE(SafetyHandle) {
  const uint32_t* versionNode;
  uint32_t version;
  uint32_t extra; /* carried to the host unchanged */
} SWATH_TYPE(SafetyHandle);

/* Ends the failing kernel; never returns to the library. */
typedef void (*SWATH_TYPE(HostAbortFn))(const char* exceptionType, const char* message);
/* Stores the caller's next range and returns nonzero, or returns 0 when no work is left.
 * Only the low 8 bits of the result are tested. */
typedef uint8_t (*SWATH_TYPE(ClaimRangeFn))(void* ranges, int32_t jobIndex, int32_t* begin,
                                            int32_t* end);
/* Called once per claimed range, before its elements are touched; may narrow the checked
 * windows of the job record it is given. */
typedef void (*SWATH_TYPE(PatchRangeWindowsFn))(void* patchData, void* job, int32_t begin,
                                                int32_t count);
typedef float (*SWATH_TYPE(HalfToFloatFn))(uint32_t half);
typedef uint16_t (*SWATH_TYPE(FloatToHalfFn))(float value);
/* Returns when the access is allowed; otherwise reports the violation and does not return. */
typedef void (*SWATH_TYPE(SafetyCheckFn))(const SWATH_TYPE(SafetyHandle) * handle);

/* Any host function's address, as the resolver returns it; the library converts it to the
 * function's own type (HostAbortFn, ...) before calling it. */
typedef void (*SWATH_TYPE(HostFunction))(void);
/* Handed to swath_initialize: the address of the host function with the given name. */
typedef SWATH_TYPE(HostFunction) (*SWATH_TYPE(HostResolver))(const char* name);
/* Handed to swath_setup_abort: the address of the calling thread's frame-chain head slot. The
 * same cell on every call from one thread. */
typedef SWATH_TYPE(AbortFrame) * *(*SWATH_TYPE(FrameChainAccessor))(void);

/* ---- Exported functions ------------------------------------------------------------------ */

/* swath_kernel_<id>: the parallel-for entry of one kernel. */
typedef void (*SWATH_TYPE(KernelEntry))(void* job, uint64_t ignored, void* patchData, void* ranges,
                                        int32_t jobIndex);
typedef void (*SWATH_TYPE(InitializeFn))(SWATH_TYPE(HostResolver)
                                             resolver); /* swath_initialize, swath_bind_<id> */
typedef void (*SWATH_TYPE(SetupAbortFn))(SWATH_TYPE(FrameChainAccessor)
                                             chain); /* swath_setup_abort */
typedef void (*SWATH_TYPE(StaticsFn))(void);         /* swath_statics_<id> */

/* The order: swath_initialize (or the swath_bind_<id> of each kernel the host runs), then
 * swath_setup_abort once, then kernels. Until a resolver binds it, each host-function slot holds
 * a stand-in that stops the process at a trap instruction (SIGILL): a kernel run before
 * swath_setup_abort traps on entry, one whose swath_bind_<id> never ran traps at the first host
 * function it lacks, and swath_setup_abort before any resolver traps itself. */
#define SWATH_INITIALIZE "swath_initialize"
#define SWATH_SETUP_ABORT "swath_setup_abort"
#define SWATH_KERNEL_PREFIX "swath_kernel_"
#define SWATH_BIND_PREFIX "swath_bind_"
#define SWATH_STATICS_PREFIX "swath_statics_"

/* ---- Job records ------------------------------------------------------------------------- */

/* Array descriptor of the checked kernels: every access is tested against the window
 * [minIndex, maxIndex] and the safety handle first. The window must lie within
 * [0, length - 1]; should a host pass one that does not (or a negative length), an index inside
 * the window but outside [0, length - 1] is refused as well, as "IndexOutOfRange" with the
 * message "Index {i} is out of range for length {length}.", and nothing is accessed for it. */
typedef struct SWATH_TYPE(CheckedBuffer) {
  void* elements;
  int32_t length;
  int32_t minIndex;
  int32_t maxIndex;
  SWATH_TYPE(SafetyHandle) safety;
  uint64_t reserved; /* never read by the library */
} SWATH_TYPE(CheckedBuffer);

typedef struct SWATH_TYPE(UnaryF32Job) {
  const float* input;
  float* output;
} SWATH_TYPE(UnaryF32Job);

/* AffineKernel, HardSigmoidKernel: output = beta + alpha * x, in their own ways. */
typedef struct SWATH_TYPE(AffineF32Job) {
  const float* input;
  float* output;
  float alpha;
  float beta;
} SWATH_TYPE(AffineF32Job);

typedef struct SWATH_TYPE(ShrinkJob) {
  const float* input;
  float* output;
  float bias;
  float threshold;
} SWATH_TYPE(ShrinkJob);

typedef struct SWATH_TYPE(ClipJob) {
  const float* input;
  float* output;
  float minValue;
  float maxValue;
} SWATH_TYPE(ClipJob);

/* CeluKernel, ThresholdedReluKernel, EluKernel. */
typedef struct SWATH_TYPE(AlphaF32Job) {
  const float* input;
  float* output;
  float alpha;
} SWATH_TYPE(AlphaF32Job);

typedef struct SWATH_TYPE(SeluJob) {
  const float* input;
  float* output;
  float alpha;
  float gamma;
} SWATH_TYPE(SeluJob);

typedef struct SWATH_TYPE(UnaryI32Job) {
  const int32_t* input;
  int32_t* output;
} SWATH_TYPE(UnaryI32Job);

typedef struct SWATH_TYPE(AffineI32Job) {
  const int32_t* input;
  int32_t* output;
  int32_t alpha;
  int32_t beta;
} SWATH_TYPE(AffineI32Job);

/* Element-type conversions; the element types are the kernel table's. */
typedef struct SWATH_TYPE(ConvertJob) {
  const void* input;
  void* output;
} SWATH_TYPE(ConvertJob);

typedef struct SWATH_TYPE(QuantizeU8Job) {
  const float* input;
  uint8_t* output;
  float scale;
  int32_t zeroPoint;
} SWATH_TYPE(QuantizeU8Job);

typedef struct SWATH_TYPE(DequantizeU8Job) {
  const uint8_t* input;
  float* output;
  float scale;
  uint8_t zeroPoint;
} SWATH_TYPE(DequantizeU8Job);

typedef struct SWATH_TYPE(IsNaNJob) {
  const float* input;
  int32_t* output;
} SWATH_TYPE(IsNaNJob);

typedef struct SWATH_TYPE(IsInfJob) {
  const float* input;
  int32_t* output;
  uint8_t detectNegative;
  uint8_t detectPositive;
} SWATH_TYPE(IsInfJob);

typedef struct SWATH_TYPE(RangeF32Job) {
  float* output;
  float start;
  float delta;
} SWATH_TYPE(RangeF32Job);

typedef struct SWATH_TYPE(RangeI32Job) {
  int32_t* output;
  int32_t start;
  int32_t delta;
} SWATH_TYPE(RangeI32Job);

typedef struct SWATH_TYPE(NoOpJob) {
  uint32_t* data;
} SWATH_TYPE(NoOpJob);

typedef struct SWATH_TYPE(UnpackJob) {
  const uint32_t* input;
  SWATH_TYPE(CheckedBuffer) lowOutput;
  SWATH_TYPE(CheckedBuffer) highOutput;
} SWATH_TYPE(UnpackJob);

typedef struct SWATH_TYPE(PackJob) {
  SWATH_TYPE(CheckedBuffer) lowInput;
  SWATH_TYPE(CheckedBuffer) highInput;
  uint32_t* output;
} SWATH_TYPE(PackJob);

#ifdef __cplusplus
} /* extern "C" */
#endif

/* ---- Record layouts ---------------------------------------------------------------------- */

/* The same on every compiler of the 64-bit platforms the library runs on. */
#ifdef __cplusplus
#define SWATH_ASSERT_(condition) static_assert(condition, #condition)
#define SWATH_ALIGNOF_(type) alignof(type)
#else
#define SWATH_ASSERT_(condition) _Static_assert(condition, #condition)
#define SWATH_ALIGNOF_(type) _Alignof(type)
#endif
#define SWATH_LAYOUT_(type, size, align) \
  SWATH_ASSERT_(sizeof(SWATH_TYPE(type)) == (size) && SWATH_ALIGNOF_(SWATH_TYPE(type)) == (align))
#define SWATH_FIELD_(type, field, offset) \
  SWATH_ASSERT_(offsetof(SWATH_TYPE(type), field) == (offset))

/* clang-format off */
SWATH_LAYOUT_(ElementRange, 8, 4);    SWATH_FIELD_(ElementRange, begin, 0); SWATH_FIELD_(ElementRange, end, 4);
SWATH_LAYOUT_(SafetyHandle, 16, 8);   SWATH_FIELD_(SafetyHandle, versionNode, 0); SWATH_FIELD_(SafetyHandle, version, 8);
                                      SWATH_FIELD_(SafetyHandle, extra, 12);
SWATH_LAYOUT_(CheckedBuffer, 48, 8);  SWATH_FIELD_(CheckedBuffer, elements, 0); SWATH_FIELD_(CheckedBuffer, length, 8);
                                      SWATH_FIELD_(CheckedBuffer, minIndex, 12); SWATH_FIELD_(CheckedBuffer, maxIndex, 16);
                                      SWATH_FIELD_(CheckedBuffer, safety, 24); SWATH_FIELD_(CheckedBuffer, reserved, 40);
SWATH_LAYOUT_(UnaryF32Job, 16, 8);    SWATH_FIELD_(UnaryF32Job, input, 0); SWATH_FIELD_(UnaryF32Job, output, 8);
SWATH_LAYOUT_(AffineF32Job, 24, 8);   SWATH_FIELD_(AffineF32Job, input, 0); SWATH_FIELD_(AffineF32Job, output, 8);
                                      SWATH_FIELD_(AffineF32Job, alpha, 16); SWATH_FIELD_(AffineF32Job, beta, 20);
SWATH_LAYOUT_(ShrinkJob, 24, 8);      SWATH_FIELD_(ShrinkJob, input, 0); SWATH_FIELD_(ShrinkJob, output, 8);
                                      SWATH_FIELD_(ShrinkJob, bias, 16); SWATH_FIELD_(ShrinkJob, threshold, 20);
SWATH_LAYOUT_(ClipJob, 24, 8);        SWATH_FIELD_(ClipJob, input, 0); SWATH_FIELD_(ClipJob, output, 8);
                                      SWATH_FIELD_(ClipJob, minValue, 16); SWATH_FIELD_(ClipJob, maxValue, 20);
SWATH_LAYOUT_(AlphaF32Job, 24, 8);    SWATH_FIELD_(AlphaF32Job, input, 0); SWATH_FIELD_(AlphaF32Job, output, 8);
                                      SWATH_FIELD_(AlphaF32Job, alpha, 16);
SWATH_LAYOUT_(SeluJob, 24, 8);        SWATH_FIELD_(SeluJob, input, 0); SWATH_FIELD_(SeluJob, output, 8);
                                      SWATH_FIELD_(SeluJob, alpha, 16); SWATH_FIELD_(SeluJob, gamma, 20);
SWATH_LAYOUT_(UnaryI32Job, 16, 8);    SWATH_FIELD_(UnaryI32Job, input, 0); SWATH_FIELD_(UnaryI32Job, output, 8);
SWATH_LAYOUT_(AffineI32Job, 24, 8);   SWATH_FIELD_(AffineI32Job, input, 0); SWATH_FIELD_(AffineI32Job, output, 8);
                                      SWATH_FIELD_(AffineI32Job, alpha, 16); SWATH_FIELD_(AffineI32Job, beta, 20);
SWATH_LAYOUT_(ConvertJob, 16, 8);     SWATH_FIELD_(ConvertJob, input, 0); SWATH_FIELD_(ConvertJob, output, 8);
SWATH_LAYOUT_(QuantizeU8Job, 24, 8);  SWATH_FIELD_(QuantizeU8Job, input, 0); SWATH_FIELD_(QuantizeU8Job, output, 8);
                                      SWATH_FIELD_(QuantizeU8Job, scale, 16); SWATH_FIELD_(QuantizeU8Job, zeroPoint, 20);
SWATH_LAYOUT_(DequantizeU8Job, 24, 8); SWATH_FIELD_(DequantizeU8Job, input, 0); SWATH_FIELD_(DequantizeU8Job, output, 8);
                                      SWATH_FIELD_(DequantizeU8Job, scale, 16); SWATH_FIELD_(DequantizeU8Job, zeroPoint, 20);
SWATH_LAYOUT_(IsNaNJob, 16, 8);       SWATH_FIELD_(IsNaNJob, input, 0); SWATH_FIELD_(IsNaNJob, output, 8);
SWATH_LAYOUT_(IsInfJob, 24, 8);       SWATH_FIELD_(IsInfJob, input, 0); SWATH_FIELD_(IsInfJob, output, 8);
                                      SWATH_FIELD_(IsInfJob, detectNegative, 16); SWATH_FIELD_(IsInfJob, detectPositive, 17);
SWATH_LAYOUT_(RangeF32Job, 16, 8);    SWATH_FIELD_(RangeF32Job, output, 0); SWATH_FIELD_(RangeF32Job, start, 8);
                                      SWATH_FIELD_(RangeF32Job, delta, 12);
SWATH_LAYOUT_(RangeI32Job, 16, 8);    SWATH_FIELD_(RangeI32Job, output, 0); SWATH_FIELD_(RangeI32Job, start, 8);
                                      SWATH_FIELD_(RangeI32Job, delta, 12);
SWATH_LAYOUT_(NoOpJob, 8, 8);         SWATH_FIELD_(NoOpJob, data, 0);
SWATH_LAYOUT_(UnpackJob, 104, 8);     SWATH_FIELD_(UnpackJob, input, 0); SWATH_FIELD_(UnpackJob, lowOutput, 8);
                                      SWATH_FIELD_(UnpackJob, highOutput, 56);
SWATH_LAYOUT_(PackJob, 104, 8);       SWATH_FIELD_(PackJob, lowInput, 0); SWATH_FIELD_(PackJob, highInput, 48);
                                      SWATH_FIELD_(PackJob, output, 96);
/* clang-format on */

#undef SWATH_FIELD_
#undef SWATH_LAYOUT_
#undef SWATH_ALIGNOF_
#undef SWATH_ASSERT_

#ifdef __cplusplus
} /* namespace swath */
#endif

#endif /* SWATH_ABI_H */
