/* The binary interface between a host engine and libswath.so.
 *
 * Everything a host needs to drive the kernels: the shapes of the exported functions, the
 * host functions the library asks for by name, and one JobData record per job layout. The
 * records are plain C structs with fixed offsets so that any FFI can mirror them; the kernel
 * table that says which record each kernel reads is kernels.def beside this file. */
#ifndef SWATH_ABI_H
#define SWATH_ABI_H

#include <stdint.h>

#ifdef __cplusplus
namespace swath {
extern "C" {
#endif

/* ---- Ranges and frames ------------------------------------------------------------------ */

/* Half-open window [begin, end) of element indices handed out by the host. */
typedef struct ElementRange {
  int32_t begin;
  int32_t end;
} ElementRange;

/* The record a kernel entry links into its thread's frame chain while it runs. Its layout
 * belongs to the library; a host only stores and compares its address. */
typedef struct AbortFrame AbortFrame;

/* ---- Host functions the library calls ----------------------------------------------------- */

#define SWATH_HOST_ABORT "host.abort"
#define SWATH_HOST_CLAIM_RANGE "host.jobs.claim_range"
#define SWATH_HOST_PATCH_RANGE_WINDOWS "host.jobs.patch_range_windows"
#define SWATH_HOST_HALF_TO_FLOAT "host.math.half_to_float"
#define SWATH_HOST_FLOAT_TO_HALF "host.math.float_to_half"
#define SWATH_HOST_CHECK_READ "host.safety.check_read"
#define SWATH_HOST_CHECK_WRITE "host.safety.check_write"

/* The host's safety handle: a version word it maintains and the version this handle expects. */
typedef struct SafetyHandle {
  const uint32_t* versionNode;
  uint32_t version;
  uint32_t extra; /* carried to the host unchanged */
} SafetyHandle;

/* Ends the failing kernel; never returns to the library. */
typedef void (*HostAbortFn)(const char* exceptionType, const char* message);
/* Stores the caller's next range and returns nonzero, or returns 0 when no work is left.
 * Only the low 8 bits of the result are tested. */
typedef uint8_t (*ClaimRangeFn)(void* ranges, int32_t jobIndex, int32_t* begin, int32_t* end);
/* Called once per claimed range, before its elements are touched; may narrow the checked
 * windows of the job record it is given. */
typedef void (*PatchRangeWindowsFn)(void* patchData, void* job, int32_t begin, int32_t count);
typedef float (*HalfToFloatFn)(uint32_t half);
typedef uint16_t (*FloatToHalfFn)(float value);
/* Returns when the access is allowed; otherwise reports the violation and does not return. */
typedef void (*SafetyCheckFn)(const SafetyHandle* handle);

/* Handed to swath_initialize: the address of the host function with the given name. */
typedef void* (*HostResolver)(const char* name);
/* Handed to swath_setup_abort: the address of the calling thread's frame-chain head slot. The
 * same cell on every call from one thread. */
typedef AbortFrame** (*FrameChainAccessor)(void);

/* ---- Exported functions ------------------------------------------------------------------ */

/* swath_kernel_<id>: the parallel-for entry of one kernel. */
typedef void (*KernelEntry)(void* job, uint64_t ignored, void* patchData, void* ranges,
                            int32_t jobIndex);
typedef void (*InitializeFn)(HostResolver resolver);    /* swath_initialize, swath_bind_<id> */
typedef void (*SetupAbortFn)(FrameChainAccessor chain); /* swath_setup_abort */
typedef void (*StaticsFn)(void);                        /* swath_statics_<id> */

#define SWATH_INITIALIZE "swath_initialize"
#define SWATH_SETUP_ABORT "swath_setup_abort"
#define SWATH_KERNEL_PREFIX "swath_kernel_"
#define SWATH_BIND_PREFIX "swath_bind_"
#define SWATH_STATICS_PREFIX "swath_statics_"

/* ---- Job records ------------------------------------------------------------------------- */

/* Array descriptor of the checked kernels: every access is tested against the window
 * [minIndex, maxIndex] and the safety handle first. */
typedef struct CheckedBuffer {
  void* elements;
  int32_t length;
  int32_t minIndex;
  int32_t maxIndex;
  SafetyHandle safety;
  uint64_t reserved; /* never read by the library */
} CheckedBuffer;

typedef struct UnaryF32Job {
  const float* input;
  float* output;
} UnaryF32Job;

/* AffineKernel, HardSigmoidKernel: output = beta + alpha * x, in their own ways. */
typedef struct AffineF32Job {
  const float* input;
  float* output;
  float alpha;
  float beta;
} AffineF32Job;

typedef struct ShrinkJob {
  const float* input;
  float* output;
  float bias;
  float threshold;
} ShrinkJob;

typedef struct ClipJob {
  const float* input;
  float* output;
  float minValue;
  float maxValue;
} ClipJob;

/* CeluKernel, ThresholdedReluKernel, EluKernel. */
typedef struct AlphaF32Job {
  const float* input;
  float* output;
  float alpha;
} AlphaF32Job;

typedef struct SeluJob {
  const float* input;
  float* output;
  float alpha;
  float gamma;
} SeluJob;

typedef struct UnaryI32Job {
  const int32_t* input;
  int32_t* output;
} UnaryI32Job;

typedef struct AffineI32Job {
  const int32_t* input;
  int32_t* output;
  int32_t alpha;
  int32_t beta;
} AffineI32Job;

/* Element-type conversions; the element types are the kernel table's. */
typedef struct ConvertJob {
  const void* input;
  void* output;
} ConvertJob;

typedef struct QuantizeU8Job {
  const float* input;
  uint8_t* output;
  float scale;
  int32_t zeroPoint;
} QuantizeU8Job;

typedef struct DequantizeU8Job {
  const uint8_t* input;
  float* output;
  float scale;
  uint8_t zeroPoint;
} DequantizeU8Job;

typedef struct IsNaNJob {
  const float* input;
  int32_t* output;
} IsNaNJob;

typedef struct IsInfJob {
  const float* input;
  int32_t* output;
  uint8_t detectNegative;
  uint8_t detectPositive;
} IsInfJob;

typedef struct RangeF32Job {
  float* output;
  float start;
  float delta;
} RangeF32Job;

typedef struct RangeI32Job {
  int32_t* output;
  int32_t start;
  int32_t delta;
} RangeI32Job;

typedef struct NoOpJob {
  uint32_t* data;
} NoOpJob;

typedef struct UnpackJob {
  const uint32_t* input;
  CheckedBuffer lowOutput;
  CheckedBuffer highOutput;
} UnpackJob;

typedef struct PackJob {
  CheckedBuffer lowInput;
  CheckedBuffer highInput;
  uint32_t* output;
} PackJob;

#ifdef __cplusplus
} /* extern "C" */

static_assert(sizeof(ElementRange) == 8);
static_assert(sizeof(SafetyHandle) == 16);
static_assert(sizeof(CheckedBuffer) == 48 && __builtin_offsetof(CheckedBuffer, safety) == 24);
static_assert(sizeof(AffineF32Job) == 24 && __builtin_offsetof(AffineF32Job, beta) == 20);
static_assert(sizeof(QuantizeU8Job) == 24 && __builtin_offsetof(QuantizeU8Job, zeroPoint) == 20);
static_assert(sizeof(DequantizeU8Job) == 24 &&
              __builtin_offsetof(DequantizeU8Job, zeroPoint) == 20);
static_assert(sizeof(IsInfJob) == 24 && __builtin_offsetof(IsInfJob, detectPositive) == 17);
static_assert(sizeof(RangeF32Job) == 16 && sizeof(NoOpJob) == 8);
static_assert(sizeof(UnpackJob) == 104 && sizeof(PackJob) == 104);
} /* namespace swath */
#endif

#endif /* SWATH_ABI_H */
