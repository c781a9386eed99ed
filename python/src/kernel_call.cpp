/*
 * Carries out one kernel call from Python: it checks the arguments, settles one memory layout for
 * the arrays of the job, fills the kernel's byte record and hands that to the engine. The
 * constructor's steps run in a fixed order, since later ones read the engine, shape, length and
 * layout that earlier ones set, and out= is not written before the last check has passed. job_
 * then holds the array chosen for each entry of kernel_.arrays, at the same index. run() writes
 * the array addresses into record_ for each job, runs it with the GIL released and builds the
 * Python result.
 */
#include "kernel_call.h"

#include <cxxabi.h>
#include <pybind11/pybind11.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "arguments.h"
#include "inputs.h"
#include "names.h"

namespace swath::python {
namespace {

namespace py = pybind11;

static_assert(std::endian::native == std::endian::little, "the record layout is little-endian");

// A checked buffer stores its length and indices as int32, so a job cannot be longer than this.
constexpr int64_t kMaxJobLength = std::numeric_limits<int32_t>::max();
int64_t jobLengthLimit = kMaxJobLength;
PyObject* abortException = nullptr;  // never released

// An argument that was not given arrives as a null slot; an explicit None is treated the same.
bool none(PyObject* p) { return !p || p == Py_None; }
PyArrayObject* array(const Ref& r) { return reinterpret_cast<PyArrayObject*>(r.get()); }

// Written as Python prints a tuple: (3,) for one axis, (2, 3) for two, () for none.
std::string show_shape(int ndim, const npy_intp* shape) {
  std::string text = "(";
  for (int i = 0; i < ndim; ++i) {
    text += std::to_string(shape[i]);
    if (ndim == 1 || i + 1 < ndim) text += ndim == 1 ? "," : ", ";
  }
  return text + ")";
}

std::string show_shape(PyArrayObject* a) { return show_shape(PyArray_NDIM(a), PyArray_DIMS(a)); }

// Copies bytes, so the offset need not suit T's alignment. It writes exactly sizeof(T) bytes, so
// callers must first cast the value to the field's own type.
template <typename T>
void store(std::byte* record, std::size_t offset, T value) {
  std::memcpy(record + offset, &value, sizeof value);
}

// The whole array as a checked buffer over the window [low, high], with a safety handle whose
// version word grants every access.
CheckedBuffer checked_buffer(void* elements, int64_t length, int32_t low, int32_t high) {
  CheckedBuffer buffer{};
  buffer.elements = elements;
  // The narrowing loses nothing, as take_windows has refused any length above the job limit for a
  // kernel with checked buffers.
  buffer.length = static_cast<int32_t>(length);
  buffer.minIndex = low;
  buffer.maxIndex = high;
  buffer.safety = {&kSafetyGrantsAll, kSafetyGrantsAll, 0};
  return buffer;
}

// Takes the GIL back. Python ends a thread that asks for it during interpreter exit by
// unwinding it (pthread_exit); the thread is marked so that nothing on the way releases a
// Python object without the GIL.
void take_gil(PyThreadState* state) {
  try {
    PyEval_RestoreThread(state);
  } catch (abi::__forced_unwind&) {
    thread_lost_gil() = true;
    // A forced unwind has to be passed on; the C++ runtime ends the process if a handler swallows
    // it.
    throw;
  }
}

Ref copy_of(PyArrayObject* source, const Layout& layout, ElemType type) {
  Ref copy = new_array(layout, element_descr(type));
  // PyArray_CopyInto broadcasts the source, reorders its axes and swaps its bytes as needed, so
  // the copy has the full shape and native byte order whatever the source looked like.
  if (PyArray_CopyInto(array(copy), source) < 0) throw py::error_already_set();
  return copy;
}

}  // namespace

// Each thread has its own flag, false until take_gil sets it.
bool& thread_lost_gil() {
  thread_local bool lost = false;
  return lost;
}

int64_t job_length_limit() { return jobLengthLimit; }

void set_job_length_limit(int64_t limit) {
  if (limit < 1 || limit > kMaxJobLength)
    throw py::value_error("the job-length limit must be from 1 to 2^31-1");
  jobLengthLimit = limit;
}

// Keeps its own reference to the type. With null, run() reports an aborted job as a plain runtime
// error instead.
void set_abort_exception(PyObject* type) {
  Py_XINCREF(type);
  abortException = type;
}

KernelCall::KernelCall(const KernelSignature& signature, PyObject* const* slots)
    : sig_(signature), kernel_(*signature.kernel) {
  // Parameters, array addresses and checked buffers are all written into this fixed buffer at the
  // kernel's offsets, so the record must fit before any of them is stored.
  if (kernel_.jobSize > sizeof record_) throw std::logic_error("job record too large");
  // Every argument is checked before anything is copied or written, so that a refused call
  // leaves out= as it was.
  choose_engine(slots[sig_.engine()], slots[sig_.threads()]);
  // The order matters: take_outputs compares with the broadcast shape found here, take_windows
  // needs length_ and broadcast_, and set_options asks the chosen engine for its thread count.
  take_inputs(slots);
  take_outputs(slots[sig_.out()]);
  take_params(slots);
  take_windows(slots);
  set_options(slots[sig_.threads()], slots[sig_.range_size()]);
  // The checks are over, so out= may be written from here on. lay_out_inputs settles layout_
  // before make_outputs allocates by it, and the checked buffers need the arrays both of them put
  // into job_.
  lay_out_inputs();
  make_outputs();
  place_checked_buffers();
}

void KernelCall::choose_engine(PyObject* engine, PyObject* threads) {
  if (!none(engine)) {
    const py::handle given(engine);
    if (!py::isinstance<EngineBox>(given)) {
      throw py::type_error(who(kernel_) + ": engine must be a swath.Engine, not " +
                           type_name(engine));
    }
    box_ = given.cast<std::shared_ptr<EngineBox>>();  // refuses jobs after a fork
    return;
  }
  // Without an engine, threads=1 picks thread_engine() and anything else module_engine(). Only an
  // exact int counts here; set_options checks the value itself later.
  const bool oneThread = threads && PyLong_CheckExact(threads) && PyLong_AsLong(threads) == 1;
  box_ = oneThread ? thread_engine() : module_engine();
}

// Works in three passes: take every array and find the highest number of axes, merge the shapes,
// then mark the arrays whose own shape differs from the merged one.
void KernelCall::take_inputs(PyObject* const* slots) {
  // A generator reads no arrays. Its first slot is the element count, which may be 0 and becomes
  // the length of a one-axis result.
  if (sig_.generator) {
    length_ = int_in(slots[0], 0, kMaxJobLength, [&] { return who(kernel_) + ": n"; });
    layout_.ndim = 1;
    layout_.shape[0] = static_cast<npy_intp>(length_);
    c_order(layout_);
    return;
  }
  for (int r = 0; r < sig_.reads; ++r) {
    TakenInput taken = take_input(slots[r], sig_.read[r]->type, ArgName{&sig_, r});
    given_[r] = std::move(taken.array);
    shared_[r] = taken.shared;
    layout_.ndim = std::max(layout_.ndim, PyArray_NDIM(array(given_[r])));
  }
  // NumPy's broadcasting: axes matched from the last, each of one length or 1.
  std::fill(layout_.shape, layout_.shape + layout_.ndim, 1);
  for (int r = 0; r < sig_.reads; ++r) {
    PyArrayObject* a = array(given_[r]);
    // Shapes line up at their last axis. With (3, 1) and (4,), the first array makes the shape (3,
    // 1); the second has offset 1, meets the 1 there and raises it to 4, which gives (3, 4).
    const int offset = layout_.ndim - PyArray_NDIM(a);
    for (int d = 0; d < PyArray_NDIM(a); ++d) {
      npy_intp& length = layout_.shape[offset + d];
      const npy_intp mine = PyArray_DIM(a, d);
      if (mine == length || mine == 1) continue;
      if (length != 1) {
        throw py::value_error(who(kernel_) + ": " + PyUnicode_AsUTF8(sig_.names[r]) +
                              " has shape " + show_shape(a) +
                              ", which does not broadcast with the shape " +
                              show_shape(layout_.ndim, layout_.shape) + " of the arrays before it");
      }
      // A length still at 1 takes any other, 0 included, so (1,) with (0,) gives (0,).
      length = mine;
    }
  }
  // Missing axes count as broadcast even where no element repeats: (3,) against (1, 3) is marked,
  // and lay_out_inputs will copy it rather than use it in place.
  for (int r = 0; r < sig_.reads; ++r) {
    PyArrayObject* a = array(given_[r]);
    broadcast_[r] = PyArray_NDIM(a) != layout_.ndim ||
                    !std::equal(layout_.shape, layout_.shape + layout_.ndim, PyArray_DIMS(a));
  }
  length_ = layout_.size();
}

void KernelCall::take_outputs(PyObject* out) {
  // The kernel's own order of written arrays sets the order of the entries in out= and in the
  // returned tuple.
  for (const ArrayInfo& info : kernel_.arrays) {
    if (info.written()) writes_[written_++] = &info;
  }
  if (none(out)) return;
  if (PyTuple_Check(out)) {
    if (PyTuple_GET_SIZE(out) != written_) {
      throw py::value_error(who(kernel_) + ": out has " + std::to_string(PyTuple_GET_SIZE(out)) +
                            " entries, but the kernel writes " + std::to_string(written_) +
                            " arrays");
    }
    // A None entry leaves its output null, and make_outputs allocates that one.
    for (int w = 0; w < written_; ++w) {
      if (!none(PyTuple_GET_ITEM(out, w))) check_out(w, PyTuple_GET_ITEM(out, w));
    }
  } else if (written_ == 1) {
    check_out(0, out);
  } else {
    throw py::value_error(who(kernel_) + " writes " + std::to_string(written_) +
                          " arrays: out must be a tuple of as many");
  }
}

// Accepts one out= array or throws. Nothing is written to the array here; it is only recorded, and
// the first one accepted also decides layout_.
void KernelCall::check_out(int w, PyObject* given) {
  const ArrayInfo& info = *writes_[w];
  const auto what = [&] {
    return who(kernel_) + ": " + (written_ == 1 ? "out" : "out[" + std::to_string(w) + "]") +
           " (for " + keyword_name(info.name) + ")";
  };
  if (!PyArray_Check(given)) throw py::value_error(what() + " must be a NumPy array");
  if (!PyArray_CheckExact(given)) refuse_masked(given, ArgName{&sig_, sig_.out()});
  auto* dest = reinterpret_cast<PyArrayObject*>(given);
  const PyArray_Descr* want = element_descr(info.type);
  // An input in foreign byte order can be copied, but the kernel writes straight into this array,
  // so its byte order must be native.
  if (!same_type(PyArray_DESCR(dest), want) || !PyArray_ISNOTSWAPPED(dest)) {
    throw py::value_error(what() + " has dtype " + dtype_text(PyArray_DESCR(dest)) +
                          ", but the kernel writes " + dtype_text(want));
  }
  // The shape must match exactly, as out= takes no part in the broadcasting.
  if (PyArray_NDIM(dest) != layout_.ndim ||
      !std::equal(layout_.shape, layout_.shape + layout_.ndim, PyArray_DIMS(dest))) {
    throw py::value_error(what() + " has shape " + show_shape(dest) +
                          ", but the result has shape " + show_shape(layout_.ndim, layout_.shape));
  }
  // The job takes the layout of the first out= array; its elements must lie densely, in any
  // order of its axes, as every array of the job shares one flat index.
  if (!outGiven_) order_like(layout_, dest);
  // has_layout compares with the order in layout_. For the first array that order was just taken
  // from the array itself, so the test is one of density; a later array must also agree with the
  // first.
  if (!PyArray_ISWRITEABLE(dest) || !PyArray_ISALIGNED(dest) || !has_layout(layout_, dest)) {
    throw py::value_error(what() + " must be a writeable, aligned array whose elements are " +
                          (outGiven_ ? "laid out as the other out= array's"
                                     : "contiguous (C-contiguous, Fortran-contiguous or dense "
                                       "in another order of its axes)"));
  }
  // The very array of an input of the same element size is used in place; any other overlap
  // with an input, or with another output, is refused.
  const Extent e = extent_of(dest);
  for (int r = 0; r < sig_.reads; ++r) {
    // Memory that cannot be the caller's cannot overlap an array the caller passed.
    if (!shared_[r]) continue;
    PyArrayObject* a = array(given_[r]);
    const Extent in = extent_of(a);
    // Covering the same bytes is not enough. A square array and its transpose do so too, but there
    // a flat index names different elements, and the job would overwrite values it has yet to
    // read. With equal layout and element size, each element is read and written at one address.
    const bool same = in == e && !e.empty() && PyArray_ITEMSIZE(a) == PyArray_ITEMSIZE(dest) &&
                      !broadcast_[r] && has_layout(layout_, a);
    if (in.overlaps(e) && !same) {
      throw py::value_error(what() + " overlaps an input without being that input itself" +
                            std::string(in == e ? " of the same element size" : ""));
    }
  }
  // Only earlier entries are filled in so far, so each pair of outputs is compared once.
  for (int o = 0; o < w; ++o) {
    if (outputs_[o] && extent_of(array(outputs_[o])).overlaps(e))
      throw py::value_error(what() + " overlaps another output");
  }
  // Recorded after every check has passed. From now on outGiven_ keeps later outputs and
  // lay_out_inputs from changing the layout.
  outputs_[w] = Ref::borrow(given);
  outGiven_ = true;
}

void KernelCall::lay_out_inputs() {
  if (sig_.generator) return;
  // Without out=, the layout of the first input that is not broadcast (NumPy's order 'K').
  if (!outGiven_) {
    c_order(layout_);
    for (int r = 0; r < sig_.reads; ++r) {
      if (broadcast_[r]) continue;
      if (!PyArray_IS_C_CONTIGUOUS(array(given_[r]))) order_like(layout_, array(given_[r]));
      // The first such input decides alone, even when it is C-contiguous and changes nothing.
      break;
    }
  }
  for (int r = 0; r < sig_.reads; ++r) {
    const ArrayInfo& info = *sig_.read[r];
    if (info.written()) continue;  // an inout array: its output is made from it
    PyArrayObject* a = array(given_[r]);
    // Used in place when the kernel can read it as it stands; otherwise copied once, which also
    // materialises a broadcast input.
    const bool usable =
        !broadcast_[r] && PyArray_ISNOTSWAPPED(a) && PyArray_ISALIGNED(a) && has_layout(layout_, a);
    // Entries of sig_.read point into kernel_.arrays, so the pointer difference is the array's
    // index there, and the index of its place in job_.
    job_[&info - kernel_.arrays.data()] =
        usable ? Ref::borrow(given_[r].get()) : copy_of(a, layout_, info.type);
  }
}

void KernelCall::make_outputs() {
  for (int w = 0; w < written_; ++w) {
    const ArrayInfo& info = *writes_[w];
    // Fills in the outputs the caller did not give, in the layout already settled.
    if (!outputs_[w]) outputs_[w] = new_array(layout_, element_descr(info.type));
    job_[&info - kernel_.arrays.data()] = Ref::borrow(outputs_[w].get());
    // The search below has no bound: it relies on sig_.read listing every array whose read() is
    // true.
    if (!info.read()) continue;
    // An inout array: the job works in place on its output, which starts as the input.
    int r = 0;
    while (sig_.read[r] != &info) ++r;
    PyArrayObject* in = array(given_[r]);
    PyArrayObject* dest = array(outputs_[w]);
    // When the output is the input itself, the values are already in place. Otherwise the copy
    // also broadcasts the input and brings it to the output's axis and byte order.
    const bool same = PyArray_DATA(in) == PyArray_DATA(dest) && !broadcast_[r] &&
                      PyArray_ISNOTSWAPPED(in) && has_layout(layout_, in);
    if (!same && PyArray_CopyInto(dest, in) < 0) throw py::error_already_set();
  }
}

void KernelCall::take_params(PyObject* const* slots) {
  for (int i = 0; i < sig_.params; ++i) {
    const ParamInfo& p = kernel_.params[i];
    // Slots hold the inputs first, then the parameters, then the windows. A null slot means the
    // parameter was left out, and p.usual stands in.
    PyObject* value = slots[sig_.reads + i];
    const auto what = [&] { return who(kernel_) + ": " + keyword_name(p.name); };
    switch (p.type) {
      case ParamType::f32: {
        const double d = value ? PyFloat_AsDouble(value) : p.usual;
        // -1.0 is a valid value too, so the error state decides. The original error gives way to
        // one that names the parameter.
        if (d == -1.0 && PyErr_Occurred()) {
          PyErr_Clear();
          throw py::type_error(what() + " must be a real number");
        }
        const auto f = static_cast<float>(d);
        // A finite value that overflows the cast is refused, while an infinity given as such is
        // kept.
        if (std::isfinite(d) && std::isinf(f))
          throw py::value_error(what() + "=" + repr(value) + " is beyond the float32 range");
        store(record_, p.offset, f);
        break;
      }
      case ParamType::i32:
        // int_in has checked the range before the cast, so the narrowing keeps the value.
        store(record_, p.offset,
              static_cast<int32_t>(value ? int_in(value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max(), what)
                                         : static_cast<int64_t>(p.usual)));
        break;
      case ParamType::u8:
        store(record_, p.offset,
              static_cast<uint8_t>(value ? int_in(value, 0, 255, what)
                                         : static_cast<int64_t>(p.usual)));
        break;
      case ParamType::b8: {
        bool yes = p.usual != 0;
        if (value) {
          // Python and NumPy bools are taken as they are, and of the integers only 0 and 1; a 2 is
          // refused rather than read as true.
          const bool isBool = PyBool_Check(value) || PyArray_IsScalar(value, Bool);
          yes = isBool ? PyObject_IsTrue(value) == 1 : int_in(value, 0, 1, what) != 0;
        }
        store(record_, p.offset, static_cast<uint8_t>(yes));
        break;
      }
    }
  }
}

void KernelCall::take_windows(PyObject* const* slots) {
  // A generator's values and a checked buffer's indices are those of one job, so neither is
  // split into several.
  if ((sig_.generator || sig_.windows > 0) && length_ > job_length_limit()) {
    throw py::value_error(who(kernel_) + ": " + std::to_string(length_) + " elements, but " +
                          (sig_.generator ? "a generator" : "a checked buffer") +
                          " runs as one job of at most " + std::to_string(job_length_limit()));
  }
  for (int k = 0; k < sig_.windows; ++k) {
    const ArrayInfo& info = *sig_.checked[k];
    PyObject* window = slots[sig_.reads + sig_.params + k];
    // Both ends are inclusive, so the default covers the whole array, and an empty one gets 0 to
    // -1.
    int64_t low = 0, high = length_ - 1;
    if (!none(window)) {
      const std::string what =
          who(kernel_) + ": " + PyUnicode_AsUTF8(sig_.names[sig_.reads + sig_.params + k]);
      for (int r = 0; r < sig_.reads; ++r) {
        if (sig_.read[r] == &info && broadcast_[r]) {
          throw py::value_error(what +
                                " narrows an input that is broadcast, whose indices are "
                                "not its own: broadcast it first (np.broadcast_to)");
        }
      }
      if (!PySequence_Check(window) || PySequence_Size(window) != 2) {
        // PySequence_Size may have failed with an error of its own, which must not linger beside
        // the ValueError thrown here.
        PyErr_Clear();
        throw py::value_error(what + " must be a pair (min_index, max_index)");
      }
      Ref first = Ref::steal(PySequence_GetItem(window, 0));
      Ref second = Ref::steal(PySequence_GetItem(window, 1));
      if (!first || !second) throw py::error_already_set();
      // The lower end is read first because it bounds the upper one. With 10 elements, (3, 7) is
      // accepted, while (7, 3) is refused because max_index must then lie from 7 to 9.
      low = int_in(first.get(), 0, length_ - 1, [&] { return what + " min_index"; });
      high = int_in(second.get(), low, length_ - 1, [&] { return what + " max_index"; });
    }
    // The length was held to the job limit above, so both indices fit in int32.
    windowLow_[k] = static_cast<int32_t>(low);
    windowHigh_[k] = static_cast<int32_t>(high);
  }
}

// A checked array takes a whole CheckedBuffer in the record where the others take a bare pointer.
// It is stored once per call, after job_ is complete, as its address comes from there.
void KernelCall::place_checked_buffers() {
  for (int k = 0; k < sig_.windows; ++k) {
    const ArrayInfo& info = *sig_.checked[k];
    void* elements = PyArray_DATA(array(job_[&info - kernel_.arrays.data()]));
    store(record_, info.offset, checked_buffer(elements, length_, windowLow_[k], windowHigh_[k]));
  }
}

void KernelCall::set_options(PyObject* threads, PyObject* rangeSize) {
  if (!none(threads)) {
    // The upper bound is the chosen engine's thread count, so choose_engine must have run. Options
    // left out keep the defaults of options_.
    options_.threads = static_cast<int>(int_in(
        threads, 1, box_->engine().threads(), [&] { return who(kernel_) + ": threads"; },
        ", the engine's thread count"));
  }
  if (!none(rangeSize)) {
    options_.rangeSize = static_cast<int32_t>(
        int_in(rangeSize, 1, kMaxJobLength, [&] { return who(kernel_) + ": range_size"; }));
  }
}

// Points the record at element `offset` of each unchecked array. One offset serves them all
// because they share a dense layout, and only the element size differs: offset 128 is 512 bytes
// into an array of 4-byte elements.
void KernelCall::place(int64_t offset) {
  for (std::size_t i = 0; i < kernel_.arrays.size(); ++i) {
    const ArrayInfo& info = kernel_.arrays[i];
    if (info.checked) continue;  // one job: the buffers were set over the whole arrays
    auto* base = static_cast<std::byte*>(PyArray_DATA(array(job_[i])));
    store(
        record_, info.offset,
        static_cast<const void*>(base + offset * static_cast<int64_t>(elem_type_size(info.type))));
  }
}

JobResult KernelCall::run_job(int64_t count) {
  // Other Python threads may run from here until take_gil, so no Python object may be touched in
  // between. The references in job_ keep the arrays' memory alive meanwhile.
  PyThreadState* state = PyEval_SaveThread();
  JobResult result;
  try {
    result = box_->engine().run(kernel_, record_, count, options_);
  } catch (...) {
    // The GIL has to be back before the exception travels on, as the code it unwinds through
    // releases Python objects.
    take_gil(state);
    throw;
  }
  take_gil(state);
  return result;
}

PyObject* KernelCall::run() {
  // A job longer than the limit runs as several, each a whole number of 64-element blocks
  // where the limit allows, so that every job but the last keeps its arrays' alignment. A
  // generator or a checked kernel runs as one job (take_windows refused a longer one).
  const int64_t limit = job_length_limit();
  const bool oneJob = sig_.generator || sig_.windows > 0;
  // A limit of 1000 gives steps of 960, which is 15 blocks; a limit below 64 cannot hold a block
  // and is used as it is.
  const int64_t step = oneJob || limit < 64 ? limit : limit / 64 * 64;
  int64_t offset = 0;
  // The body runs at least once, so an empty call still submits one job, of 0 elements.
  do {
    const int64_t count = std::min(step, length_ - offset);
    place(offset);
    const JobResult result = run_job(count);
    // Stops at the first job that fails. Jobs finished before it have already written their part
    // of the outputs, and those values stay.
    if (result.aborted()) {
      if (!abortException) throw std::runtime_error(result.describe());  // _swath alone
      Ref error = Ref::steal(PyObject_CallFunction(
          abortException, "ss", result.exceptionType.c_str(), result.message.c_str()));
      if (!error) throw py::error_already_set();
      PyErr_SetObject(abortException, error.get());
      throw py::error_already_set();
    }
    if (!result.ok()) throw std::runtime_error(who(kernel_) + ": " + result.message);
    // Signals such as Ctrl-C are handled between jobs: a running job finishes first, and a handler
    // that raises ends the call even after the last one.
    if (PyErr_CheckSignals() != 0) throw py::error_already_set();
    offset += count;
  } while (offset < length_);

  // 0-d inputs give NumPy scalars, as a ufunc's do, unless out= was given.
  const bool scalars = !outGiven_ && !sig_.generator && layout_.ndim == 0;
  const auto result = [&](int w) -> PyObject* {
    PyObject* o = outputs_[w].get();
    // The caller gets a reference of its own, and outputs_ keeps the other. PyArray_Return
    // consumes the one it is given when it turns a 0-d array into a scalar.
    Py_INCREF(o);
    return scalars ? PyArray_Return(reinterpret_cast<PyArrayObject*>(o)) : o;
  };
  // A single output is returned bare, even when out= was a tuple of one.
  if (written_ == 1) return result(0);
  PyObject* all = PyTuple_New(written_);
  if (!all) throw py::error_already_set();
  // PyTuple_SET_ITEM takes over the reference that result() added.
  for (int w = 0; w < written_; ++w) PyTuple_SET_ITEM(all, w, result(w));
  return all;
}

// Measures the engine alone and returns the mean seconds per job: the arguments are ready and the
// GIL released before the clock starts.
double KernelCall::engine_seconds(int64_t repeats) {
  if (length_ > job_length_limit()) throw py::value_error("one job at most");
  // The record is filled once and reused for every repeat, which is why the whole length has to
  // fit in one job.
  place(0);
  Engine& engine = box_->engine();
  PyThreadState* state = PyEval_SaveThread();
  const auto start = std::chrono::steady_clock::now();
  // A job that fails ends the loop, but the error is thrown only after the GIL is back.
  bool ok = true;
  for (int64_t i = 0; i < repeats && ok; ++i)
    ok = engine.run(kernel_, record_, length_, options_).ok();
  // The clock is read before take_gil, so waiting for the GIL is not counted.
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  take_gil(state);
  if (!ok) throw std::runtime_error("the job did not complete");
  // The lower bound of 1 avoids a division by zero when no repeats are asked for.
  return took.count() / static_cast<double>(std::max<int64_t>(repeats, 1));
}

}  // namespace swath::python
