/* A host written in plain C11: it loads the installed kernel library with dlopen, answers its
 * resolver with its own host functions, hands out ranges to its own threads, and runs two
 * kernels: ClipKernel over a million floats on four threads, and PackFloatPairToUInt32Kernel
 * over checked buffers shorter than the job, which ends the kernel through the host's abort.
 *
 *   c_host [path/to/libswath.so]     (default: the library of the prefix it was built against)
 *
 * Exits 0 when both kernels did what they should. */
#include <dlfcn.h>
#include <pthread.h>
#include <setjmp.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "swath/abi.h"
#include "swath/version.h"

#ifndef SWATH_KERNEL_LIBRARY
#define SWATH_KERNEL_LIBRARY "libswath.so"
#endif

/* ---- The kernel table, expanded for this host: names and identifiers ---------------------- */

typedef struct {
  const char* id;
  const char* name;
} KernelRow;

static const KernelRow kKernels[] = {
#define SWATH_KERNEL(id, name, ...) {#id, #name},
#include "swath/kernels.def"
#undef SWATH_KERNEL
};

static const char* kernel_id(const char* name) {
  for (size_t i = 0; i < sizeof kKernels / sizeof kKernels[0]; ++i) {
    if (strcmp(kKernels[i].name, name) == 0) return kKernels[i].id;
  }
  return NULL;
}

/* ---- Host functions ---------------------------------------------------------------------- */

/* The ranges of one job: the next unclaimed index, handed out `size` at a time. */
typedef struct {
  atomic_int next;
  int32_t length;
  int32_t size;
} Ranges;

static uint8_t claim_range(void* ranges, int32_t jobIndex, int32_t* begin, int32_t* end) {
  Ranges* r = ranges;
  (void)jobIndex;
  const int32_t first = atomic_fetch_add(&r->next, r->size);
  if (first >= r->length) return 0;
  *begin = first;
  *end = first + r->size < r->length ? first + r->size : r->length;
  return 1;
}

/* The windows of the checked buffers stay as the job gave them: the whole arrays. */
static void patch_range_windows(void* patchData, void* job, int32_t begin, int32_t count) {
  (void)patchData;
  (void)job;
  (void)begin;
  (void)count;
}

/* Safety handles are never out of date here, so the library never needs to ask. */
static void check_access(const SwathSafetyHandle* handle) { (void)handle; }

/* Each worker's frame-chain head, and where its abort jumps back to. */
static _Thread_local SwathAbortFrame* t_frameHead;
static _Thread_local jmp_buf* t_abortTarget;
static SwathAbortFrame** frame_chain(void) { return &t_frameHead; }

/* The first abort of a job, kept for the report. */
static pthread_mutex_t g_failureLock = PTHREAD_MUTEX_INITIALIZER;
static int g_failed;
static char g_failure[512];

static void host_abort(const char* exceptionType, const char* message) {
  pthread_mutex_lock(&g_failureLock);
  if (!g_failed) snprintf(g_failure, sizeof g_failure, "%s: %s", exceptionType, message);
  g_failed = 1;
  pthread_mutex_unlock(&g_failureLock);
  longjmp(*t_abortTarget, 1); /* back to the worker, past the kernel's frames */
}

static SwathHostFunction resolve(const char* name) {
  if (strcmp(name, SWATH_HOST_ABORT) == 0) return (SwathHostFunction)host_abort;
  if (strcmp(name, SWATH_HOST_CLAIM_RANGE) == 0) return (SwathHostFunction)claim_range;
  if (strcmp(name, SWATH_HOST_PATCH_RANGE_WINDOWS) == 0)
    return (SwathHostFunction)patch_range_windows;
  if (strcmp(name, SWATH_HOST_CHECK_READ) == 0 || strcmp(name, SWATH_HOST_CHECK_WRITE) == 0)
    return (SwathHostFunction)check_access;
  return NULL; /* no half conversions: the kernels that need them would refuse to run */
}

/* ---- Jobs on this host's own threads ----------------------------------------------------- */

typedef struct {
  SwathKernelEntry entry;
  void* job;
  Ranges* ranges;
  int32_t index;
} Worker;

static void* run_worker(void* argument) {
  Worker* w = argument;
  jmp_buf target;
  t_abortTarget = &target;
  if (setjmp(target) == 0) w->entry(w->job, 0, NULL, w->ranges, w->index);
  return NULL;
}

/* Runs one job of `length` elements on `threads` threads; returns 0 when it completed. */
static int run_job(SwathKernelEntry entry, void* job, int32_t length, int threads) {
  enum { kMaxThreads = 16 };
  Ranges ranges = {0, length, 4096};
  Worker workers[kMaxThreads];
  pthread_t ids[kMaxThreads];
  g_failed = 0;
  for (int i = 0; i < threads; ++i) {
    workers[i] = (Worker){entry, job, &ranges, i};
    if (pthread_create(&ids[i], NULL, run_worker, &workers[i]) != 0) return -1;
  }
  for (int i = 0; i < threads; ++i) pthread_join(ids[i], NULL);
  return g_failed;
}

/* dlsym gives an object pointer; C converts it to a function pointer by copying its bytes. */
static SwathHostFunction symbol(void* library, const char* name) {
  void* address = dlsym(library, name);
  SwathHostFunction function = NULL;
  if (address) memcpy(&function, &address, sizeof function);
  return function;
}

static SwathKernelEntry kernel_entry(void* library, const char* name) {
  char export_name[64];
  snprintf(export_name, sizeof export_name, SWATH_KERNEL_PREFIX "%s", kernel_id(name));
  return (SwathKernelEntry)symbol(library, export_name);
}

/* ---- The two kernels --------------------------------------------------------------------- */

/* Clip to [0, 6] over a million floats; each result checked against min(max(x, 0), 6). */
static int run_clip(void* library) {
  enum { kLength = 1 << 20 };
  float* input = malloc(kLength * sizeof(float));
  float* output = malloc(kLength * sizeof(float));
  if (!input || !output) return 1;
  for (int i = 0; i < kLength; ++i) input[i] = (float)(i % 1000) * 0.01f - 2.0f;
  SwathClipJob job = {input, output, 0.0f, 6.0f};
  const int failed = run_job(kernel_entry(library, "ClipKernel"), &job, kLength, 4);
  int wrong = 0;
  for (int i = 0; i < kLength && !failed; ++i) {
    const float x = input[i], expected = x < 0.0f ? 0.0f : x > 6.0f ? 6.0f : x;
    if (output[i] != expected) ++wrong;
  }
  printf("ClipKernel: %d elements on 4 threads, %s\n", kLength,
         failed  ? g_failure
         : wrong ? "WRONG results"
                 : "all results right");
  free(input);
  free(output);
  return failed || wrong;
}

/* Pack over 16 elements whose checked inputs hold only 10: the kernel packs elements 0 to 9 and
 * ends at index 10 through the host's abort. One thread, so that index 10 is the failing one. */
static int run_pack_past_the_end(void* library) {
  enum { kLength = 16, kChecked = 10 };
  uint32_t low[kChecked], high[kChecked], output[kLength];
  const uint32_t version = 8; /* every handle expects the version its node holds */
  for (uint32_t i = 0; i < kChecked; ++i) {
    low[i] = 0x3f800000u | (0x1000u + i);
    high[i] = 0xabcd0000u | (0x2000u + i);
  }
  for (int i = 0; i < kLength; ++i) output[i] = 0xdeadbeefu;
  SwathPackJob job;
  memset(&job, 0, sizeof job);
  job.lowInput = (SwathCheckedBuffer){low, kChecked, 0, kChecked - 1, {&version, version, 0}, 0};
  job.highInput = (SwathCheckedBuffer){high, kChecked, 0, kChecked - 1, {&version, version, 0}, 0};
  job.output = output;
  const int failed =
      run_job(kernel_entry(library, "PackFloatPairToUInt32Kernel"), &job, kLength, 1);
  int wrong = 0;
  for (uint32_t i = 0; i < kLength; ++i) {
    const uint32_t expected = i < kChecked ? ((0x2000u + i) << 16) | (0x1000u + i) : 0xdeadbeefu;
    if (output[i] != expected) ++wrong;
  }
  const char* expectedFailure = "IndexOutOfRange: Index 10 is out of range for length 10.";
  printf("PackFloatPairToUInt32Kernel: %s\n", failed ? g_failure : "completed");
  printf("  elements 0 to 9 %s, elements 10 onwards untouched\n", wrong ? "WRONG" : "packed");
  return !failed || strcmp(g_failure, expectedFailure) != 0 || wrong;
}

int main(int argc, char** argv) {
  const char* path = argc > 1 ? argv[1] : SWATH_KERNEL_LIBRARY;
  void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    fprintf(stderr, "c_host: %s\n", dlerror());
    return 1;
  }
  SwathInitializeFn initialize = (SwathInitializeFn)symbol(library, SWATH_INITIALIZE);
  SwathSetupAbortFn setup_abort = (SwathSetupAbortFn)symbol(library, SWATH_SETUP_ABORT);
  if (!initialize || !setup_abort) {
    fprintf(stderr, "c_host: %s is not a Swath kernel library\n", path);
    return 1;
  }
  initialize(resolve);
  setup_abort(frame_chain);
  printf("Swath %s headers, kernel library %s\n", SWATH_VERSION_STRING, path);
  const int clipFailed = run_clip(library);
  const int packFailed = run_pack_past_the_end(library);
  return clipFailed || packFailed;
}
