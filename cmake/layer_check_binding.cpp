// Every header of binding/, compiled with only what the binding layer may include (see
// cmake/layers.cmake). Never linked.
#include "binding/abort_frame.h"
#include "binding/checked_buffer.h"
#include "binding/checked_range.h"
#include "binding/failure_text.h"
#include "binding/host_function_table.h"
#include "binding/kernel_entry.h"
#include "binding/parallel_for_loop.h"
