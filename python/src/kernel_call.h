// One call of a kernel from Python, from the bound arguments to the result: the inputs taken
// and broadcast, the outputs made (or out= checked) in the layout the job shares, the record
// filled from them and the parameters, and the job run on an engine with the GIL released (as
// several jobs when the arrays are longer than one job may be). Nothing is allocated but the
// result and the copies an input needs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "engines.h"
#include "kernel_signature.h"
#include "layout.h"
#include "numpy_api.h"
#include "py_ref.h"
#include "swath/engine.h"

namespace swath::python {

class KernelCall {
 public:
  // Checks everything and fills the record; raises TypeError, ValueError or OverflowError
  // naming the problem. `slots` as bind_arguments() fills them.
  KernelCall(const KernelSignature& signature, PyObject* const* slots);

  // Runs the job and returns the result (a new reference): the array written, or a tuple of
  // them in record order; a NumPy scalar for each where the inputs were 0-d and out= is not
  // given. Raises swath.KernelAbort for an abort, and lets a pending signal (Ctrl-C) raise once
  // the job has ended.
  PyObject* run();
  // Seconds per job of running the prepared job `repeats` times through the engine, nothing of
  // Python in between (the benchmark's C++ side). Jobs of at most one job's length only.
  double engine_seconds(int64_t repeats);

 private:
  void choose_engine(PyObject* engine, PyObject* threads);
  void take_inputs(PyObject* const* slots);
  void take_outputs(PyObject* out);
  void check_out(int w, PyObject* given);
  void lay_out_inputs();
  void make_outputs();
  void take_params(PyObject* const* slots);
  void take_windows(PyObject* const* slots);
  void place_checked_buffers();  // over the whole arrays, narrowed to the windows
  void set_options(PyObject* threads, PyObject* rangeSize);
  void place(int64_t offset);  // addresses of the job starting at element `offset`
  JobResult run_job(int64_t count);

  const KernelSignature& sig_;
  const KernelInfo& kernel_;
  std::shared_ptr<EngineBox> box_;
  Layout layout_;
  int64_t length_ = 0;
  int written_ = 0;
  bool outGiven_ = false;
  Ref given_[kMaxArrays];         // per array read: as the caller gave it, as an array
  bool shared_[kMaxArrays] = {};  // per array read: its memory may be the caller's
  bool broadcast_[kMaxArrays] = {};
  Ref job_[kMaxArrays];  // per record array: the array the job reads or writes
  const ArrayInfo* writes_[kMaxArrays] = {};
  Ref outputs_[kMaxArrays];  // per array written: the result
  int32_t windowLow_[kMaxArrays] = {}, windowHigh_[kMaxArrays] = {};  // per checked array
  RunOptions options_;
  alignas(16) std::byte record_[128] = {};
};

// The most elements one job may have: 2^31-1, lowered only by tests.
int64_t job_length_limit();
void set_job_length_limit(int64_t limit);

// The exception class an abort raises (swath.KernelAbort), set once by the package.
void set_abort_exception(PyObject* type);

}  // namespace swath::python
