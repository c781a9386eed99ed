// One call of a kernel from Python: NumPy arrays checked against the kernel's row, the job
// record filled from them and the parameters, and the job run on an engine, as several jobs
// when the arrays are longer than one job may be.
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engines.h"
#include "swath/engine.h"

namespace swath::python {

namespace py = pybind11;

// What the module's functions pass: the kernel's row, the arrays it reads in record order (a
// generator: its length), its parameters in record order, a window (None or a pair) for each
// checked array, out (None, an array, or a tuple of arrays or None per array written), threads
// and range_size (None or an int), and engine (None: the module's).
struct CallArgs {
  std::size_t kernel;
  py::tuple arrays, params, windows;
  py::object out, threads, rangeSize, engine;
};

class KernelCall {
 public:
  // Checks everything and fills the record; raises TypeError or ValueError naming the problem.
  explicit KernelCall(const CallArgs& args);

  // Runs the job with the GIL released, as several jobs when it is longer than the job-length
  // limit; raises swath.KernelAbort for an abort, and lets a pending signal (Ctrl-C) raise once
  // the job has ended.
  void run();
  // The written array, or a tuple of them in record order.
  py::object result() const;
  // Seconds per job of running the prepared job `repeats` times through the engine, nothing of
  // Python in between (the benchmark's C++ side). Jobs of at most one job's length only.
  double engine_seconds(int64_t repeats);

 private:
  struct Bound {  // one array field of the record
    const ArrayInfo* info;
    std::byte* base;
  };
  void take_inputs(const CallArgs& args);
  void take_outputs(const CallArgs& args);
  void take_params(const py::tuple& params);
  void take_windows(const py::tuple& windows);
  void set_options(const CallArgs& args);
  void place(int64_t offset);  // addresses of the job starting at element `offset`

  const KernelInfo& kernel_;
  std::shared_ptr<EngineBox> box_;
  std::vector<py::ssize_t> shape_;
  int64_t length_ = 0;
  std::vector<py::array> inputs_;   // as given, for the overlap test
  std::vector<py::array> keep_;     // arrays the job reads (copies where needed)
  std::vector<py::array> outputs_;  // arrays the job writes, in record order
  std::vector<Bound> bound_;
  RunOptions options_;
  alignas(16) std::byte record_[128] = {};
};

// The most elements one job may have: 2^31-1, lowered only by tests.
int64_t job_length_limit();
void set_job_length_limit(int64_t limit);

// The exception class an abort raises (swath.KernelAbort), set once by the package.
void set_abort_exception(py::object type);

// The NumPy dtype of an element type ("float32", ..., "bool").
py::dtype numpy_dtype(ElemType type);

}  // namespace swath::python
