/*
 * Turns one Python call of a kernel into a job record and runs it on an engine. The constructor
 * validates the arguments and writes scalars and checked buffers into the record at the offsets
 * the kernel's description gives; run() fills in the plain array addresses for each job, so a long
 * call can be split by moving those addresses alone. Arrays held by the object own the memory
 * behind the raw pointers in the record, so it must outlive the run. Python errors are raised with
 * the GIL held, which is released only around the engine's work.
 */
#include "kernel_call.h"

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "names.h"

namespace swath::python {
namespace {

static_assert(std::endian::native == std::endian::little, "the record layout is little-endian");

constexpr int64_t kMaxJobLength = std::numeric_limits<int32_t>::max();
int64_t jobLengthLimit = kMaxJobLength;

// Never destroyed: Python objects must not be released after the interpreter has gone.
py::object& abort_exception() {
  static auto* type = new py::object();
  return *type;
}

using npy = py::detail::npy_api;

bool has_flags(const py::array& a, int flags) { return (a.flags() & flags) == flags; }

// The kernel's name for messages: "swath.exp (ExpKernel)".
std::string who(const KernelInfo& kernel) {
  return "swath." + function_name(kernel.name) + " (" + std::string(kernel.name) + ")";
}

// Written as Python writes a tuple: {3} gives "(3,)" and {2, 3} gives "(2, 3)".
std::string show_shape(const std::vector<py::ssize_t>& shape) {
  std::string text = "(";
  for (std::size_t i = 0; i < shape.size(); ++i) {
    text += std::to_string(shape[i]);
    if (shape.size() == 1 || i + 1 < shape.size()) text += shape.size() == 1 ? "," : ", ";
  }
  return text + ")";
}

std::vector<py::ssize_t> shape_of(const py::array& a) {
  return std::vector<py::ssize_t>(a.shape(), a.shape() + a.ndim());
}

std::string dtype_text(const py::dtype& d) {
  return py::str(static_cast<const py::handle&>(d)).cast<std::string>();
}

// The element type in any byte order: the kind and size match.
bool same_type(const py::dtype& have, const py::dtype& want) {
  // Both "<f4" and ">f4" pass for float32, so callers that need native order test byteorder() as
  // well.
  return have.kind() == want.kind() && have.itemsize() == want.itemsize();
}

// The bytes an array's elements span, from strides; empty for an empty array.
struct Extent {
  uintptr_t begin = 0, end = 0;
  bool empty() const { return begin == end; }
  // The ranges are half-open: two arrays that merely touch, one ending where the other begins, do
  // not overlap.
  bool overlaps(const Extent& o) const {
    return !empty() && !o.empty() && begin < o.end && o.begin < end;
  }
  bool operator==(const Extent&) const = default;
};

Extent extent_of(const py::array& a) {
  // Returning early keeps a zero dimension from giving shape - 1 = -1 below.
  if (a.size() == 0) return {};
  auto begin = reinterpret_cast<uintptr_t>(a.data());
  uintptr_t end = begin + static_cast<uintptr_t>(a.itemsize());
  for (py::ssize_t d = 0; d < a.ndim(); ++d) {
    // A negative stride reaches below data(). Four 8-byte elements at stride -8 with data() at
    // 1000 start as [1000, 1008); the span is -24, so the extent becomes [976, 1008).
    const py::ssize_t span = a.strides(d) * (a.shape(d) - 1);
    if (span < 0)
      begin -= static_cast<uintptr_t>(-span);
    else
      end += static_cast<uintptr_t>(span);
  }
  return {begin, end};
}

// The whole array as a checked buffer over the window [low, high], with a safety handle whose
// version word grants every access.
CheckedBuffer checked_buffer(std::byte* elements, int64_t length, int32_t low, int32_t high) {
  // Both bounds are inclusive, so an empty array comes in as low 0, high -1. The narrowing casts
  // lose nothing because take_windows() has already refused lengths above the job limit.
  CheckedBuffer buffer{};
  buffer.elements = elements;
  buffer.length = static_cast<int32_t>(length);
  buffer.minIndex = low;
  buffer.maxIndex = high;
  buffer.safety = {&kSafetyGrantsAll, kSafetyGrantsAll, 0};
  return buffer;
}

bool is_generator(const KernelInfo& kernel) {
  return std::none_of(kernel.arrays.begin(), kernel.arrays.end(),
                      [](const ArrayInfo& a) { return a.read(); });
}

bool has_checked(const KernelInfo& kernel) {
  return std::any_of(kernel.arrays.begin(), kernel.arrays.end(),
                     [](const ArrayInfo& a) { return a.checked; });
}

// A Python int in [low, high]; what() names it in a message (made only for one), `why` explains
// the bounds.
template <typename What>
int64_t int_in(const py::handle& value, int64_t low, int64_t high, const What& what,
               const std::string& why = "") {
  // PyNumber_Index takes whatever has __index__, NumPy integers included, and refuses floats
  // instead of truncating them. Its pending error is cleared so that the message naming the
  // argument replaces it.
  py::object index = py::reinterpret_steal<py::object>(PyNumber_Index(value.ptr()));
  if (!index) {
    PyErr_Clear();
    throw py::type_error(what() + " must be an int, not " +
                         std::string(py::str(value.get_type().attr("__name__"))));
  }
  int overflow = 0;
  // An int too large for long long sets `overflow` rather than raising, so 2**70 is reported as
  // out of range like any other value. If low exceeds high, every value is refused.
  const long long v = PyLong_AsLongLongAndOverflow(index.ptr(), &overflow);
  if (overflow || v < low || v > high) {
    throw py::value_error(what() + "=" + std::string(py::str(index)) + " is outside [" +
                          std::to_string(low) + ", " + std::to_string(high) + "]" + why);
  }
  return v;
}

template <typename T>
void store(std::byte* record, std::size_t offset, T value) {
  // memcpy writes the value's bytes at a plain byte offset without needing a typed, aligned object
  // there.
  std::memcpy(record + offset, &value, sizeof value);
}

}  // namespace

int64_t job_length_limit() { return jobLengthLimit; }

void set_job_length_limit(int64_t limit) {
  if (limit < 1 || limit > kMaxJobLength)
    throw py::value_error("the job-length limit must be from 1 to 2^31-1");
  jobLengthLimit = limit;
}

void set_abort_exception(py::object type) { abort_exception() = std::move(type); }

py::dtype numpy_dtype(ElemType type) {
  // Built once on first use. The array has one slot more than the list, so the enum's value serves
  // as the index and slot 0 stays a null object, which the test below catches.
  static const auto* dtypes = [] {
    // The element list's NumPy type strings ("<f4", "|b1"): the native dtypes on this
    // little-endian platform. Index 0, ElemType::none, has none.
    static constexpr std::pair<ElemType, const char*> kTypes[] = {
#define SWATH_ELEMENT(name, type, kind, bits, npy) {ElemType::name, npy},
#include "swath/element_types.def"
#undef SWATH_ELEMENT
    };
    auto* all = new std::array<py::object, std::size(kTypes) + 1>();
    for (const auto& [t, npy] : kTypes) (*all)[static_cast<int>(t)] = py::dtype(npy);
    return all;
  }();
  const py::object& d = (*dtypes)[static_cast<int>(type)];
  if (!d) throw std::logic_error("no NumPy dtype for element type none");
  return py::reinterpret_borrow<py::dtype>(d);
}

KernelCall::KernelCall(const CallArgs& args) : kernel_(kernel_table()[args.kernel]) {
  // The record is a fixed-size member, and the stores by offset are not checked against its end,
  // so a larger kernel has to be stopped here.
  if (kernel_.jobSize > sizeof record_) throw std::logic_error("job record too large");
  if (args.engine.is_none()) {
    // Only an exact int equal to 1 selects the calling thread's engine. None, or a NumPy integer
    // 1, goes to the module's engine.
    const bool oneThread =
        PyLong_CheckExact(args.threads.ptr()) && PyLong_AsLong(args.threads.ptr()) == 1;
    box_ = oneThread ? thread_engine() : module_engine();
  } else {
    box_ = args.engine.cast<std::shared_ptr<EngineBox>>();  // refuses jobs after a fork
  }
  // The order matters: inputs set length_ and shape_, which outputs are checked against; outputs
  // build bound_, which windows walk.
  take_inputs(args);
  take_outputs(args);
  take_params(args.params);
  take_windows(args.windows);
  set_options(args);
}

void KernelCall::take_inputs(const CallArgs& args) {
  // Never destroyed, like every Python object this module keeps (see abort_exception).
  static const py::object& asarray = *new py::object(py::module_::import("numpy").attr("asarray"));
  static const py::object& array = *new py::object(py::module_::import("numpy").attr("array"));
  if (is_generator(kernel_)) {
    // With no array to take a length from, the first argument is the element count and the result
    // is one-dimensional. The current job limit is applied later, in take_windows().
    length_ = int_in(args.arrays[0], 0, kMaxJobLength, [&] { return who(kernel_) + ": n"; });
    shape_ = {static_cast<py::ssize_t>(length_)};
    return;
  }
  // k counts the arrays the caller passed, so it advances only for those the kernel reads; a
  // write-only array uses up no argument.
  std::size_t k = 0;
  for (const ArrayInfo& info : kernel_.arrays) {
    if (!info.read()) continue;
    py::handle given = args.arrays[k++];
    // Other objects go through asarray with NumPy's own choice of dtype: a list of Python floats
    // becomes float64 and is then refused by a float32 kernel.
    py::array a = py::isinstance<py::array>(given) ? py::reinterpret_borrow<py::array>(given)
                                                   : py::array(asarray(given));
    const py::dtype want = numpy_dtype(info.type);
    if (!same_type(a.dtype(), want)) {
      throw py::type_error(who(kernel_) + ": " + keyword_name(info.name) + " has dtype " +
                           dtype_text(a.dtype()) + ", but the kernel reads " + dtype_text(want) +
                           " (arrays are never cast)");
    }
    // The first array fixes the shape and the rest must equal it exactly; nothing is broadcast, so
    // (3, 1) does not match (3,).
    if (inputs_.empty()) {
      shape_ = shape_of(a);
      length_ = a.size();
    } else if (shape_of(a) != shape_) {
      throw py::value_error(who(kernel_) + ": " + keyword_name(info.name) + " has shape " +
                            show_shape(shape_of(a)) + ", but the first array has shape " +
                            show_shape(shape_));
    }
    // inputs_ holds the arrays as given and keep_ what the kernel reads, index for index. They
    // differ where a copy was made, and the overlap tests in take_outputs() need the caller's own
    // memory.
    inputs_.push_back(a);
    // Used in place when the kernel can read it as it stands; otherwise copied once.
    const bool usable = a.dtype().byteorder() != '>' &&
                        has_flags(a, npy::NPY_ARRAY_C_CONTIGUOUS_ | npy::NPY_ARRAY_ALIGNED_);
    keep_.push_back(usable ? a
                           : py::array(array(a, py::arg("dtype") = want, py::arg("order") = "C",
                                             py::arg("copy") = true)));
  }
}

void KernelCall::take_outputs(const CallArgs& args) {
  std::size_t written = 0;
  // An array both read and written counts here too, so it has its own entry in `out`.
  for (const ArrayInfo& info : kernel_.arrays) written += info.written();
  std::vector<py::object> given(written, py::none());
  if (!args.out.is_none()) {
    // Only a tuple is spread over the outputs; an entry that is None gets a new array.
    if (py::isinstance<py::tuple>(args.out)) {
      const py::tuple seq = args.out;
      if (seq.size() != written) {
        throw py::value_error(who(kernel_) + ": out has " + std::to_string(seq.size()) +
                              " entries, but the kernel writes " + std::to_string(written) +
                              " arrays");
      }
      for (std::size_t i = 0; i < written; ++i) given[i] = seq[i];
    } else if (written == 1) {
      given[0] = args.out;
    } else {
      throw py::value_error(who(kernel_) + " writes " + std::to_string(written) +
                            " arrays: out must be a tuple of as many");
    }
  }
  std::vector<Extent> taken;
  std::size_t w = 0, r = 0;
  for (const ArrayInfo& info : kernel_.arrays) {
    // Keeps step with keep_, which has entries only for read arrays. For arrays read, write-only,
    // read-write, the index is 0, then 1 (not used), then 1 again for the third.
    const std::size_t readIndex = info.read() ? r++ : r;
    if (!info.written()) {
      // Read only, so a read-only array serves as it is.
      bound_.push_back(
          {&info, const_cast<std::byte*>(static_cast<const std::byte*>(keep_[readIndex].data()))});
      continue;
    }
    const std::string name = "out" + (written > 1 ? "[" + std::to_string(w) + "]" : std::string());
    const py::object& o = given[w++];
    const py::dtype want = numpy_dtype(info.type);
    py::array dest;
    if (o.is_none()) {
      dest = py::array(want, shape_);
      // A read-write array starts from the input's values, so the kernel updates the new array and
      // leaves the caller's input alone. One memcpy is enough: both are contiguous with the same
      // shape and element type.
      if (info.read()) std::memcpy(dest.mutable_data(), keep_[readIndex].data(), dest.nbytes());
    } else {
      if (!py::isinstance<py::array>(o))
        throw py::value_error(who(kernel_) + ": " + name + " must be a NumPy array");
      dest = py::reinterpret_borrow<py::array>(o);
      const std::string what =
          who(kernel_) + ": " + name + " (for " + keyword_name(info.name) + ")";
      // Unlike an input, an output is never converted through a copy, so a big-endian one is
      // refused.
      if (!same_type(dest.dtype(), want) || dest.dtype().byteorder() == '>') {
        throw py::value_error(what + " has dtype " + dtype_text(dest.dtype()) +
                              ", but the kernel writes " + dtype_text(want));
      }
      if (shape_of(dest) != shape_) {
        throw py::value_error(what + " has shape " + show_shape(shape_of(dest)) +
                              ", but the result has shape " + show_shape(shape_));
      }
      if (!has_flags(dest, npy::NPY_ARRAY_C_CONTIGUOUS_ | npy::NPY_ARRAY_ALIGNED_ |
                               npy::NPY_ARRAY_WRITEABLE_)) {
        throw py::value_error(what + " must be a writeable, aligned, C-contiguous array");
      }
      // The very array of an input of the same element size is used in place; any other
      // overlap with an input, or with another output, is refused.
      const Extent e = extent_of(dest);
      for (std::size_t i = 0; i < inputs_.size(); ++i) {
        const Extent in = extent_of(inputs_[i]);
        // For out=x with input x the extents are equal and the kernel works in place. x[::-1]
        // spans the same bytes but is not C-contiguous, so element i of one is not element i of
        // the other and it is refused, as is a shifted view such as x[1:].
        const bool same = in == e && !e.empty() && inputs_[i].itemsize() == dest.itemsize() &&
                          has_flags(inputs_[i], npy::NPY_ARRAY_C_CONTIGUOUS_);
        if (in.overlaps(e) && !same) {
          throw py::value_error(what + " overlaps an input without being that input itself" +
                                std::string(in == e ? " of the same element size" : ""));
        }
      }
      for (const Extent& t : taken) {
        if (t.overlaps(e)) throw py::value_error(what + " overlaps another output");
      }
      // Only arrays the caller supplied are recorded; freshly allocated ones cannot overlap
      // anything.
      taken.push_back(e);
      // Skipped when the output is the input itself, since memcpy must not be given overlapping
      // ranges.
      if (info.read() && dest.data() != keep_[readIndex].data())
        std::memcpy(dest.mutable_data(), keep_[readIndex].data(), dest.nbytes());
    }
    // outputs_ keeps the array alive for the raw pointer that bound_ records. bound_ gets one
    // entry per kernel array, in the kernel's order.
    outputs_.push_back(dest);
    bound_.push_back({&info, static_cast<std::byte*>(dest.mutable_data())});
  }
}

void KernelCall::take_params(const py::tuple& params) {
  for (std::size_t i = 0; i < kernel_.params.size(); ++i) {
    const ParamInfo& p = kernel_.params[i];
    const py::handle value = params[i];
    const auto what = [&] { return who(kernel_) + ": " + keyword_name(p.name); };
    switch (p.type) {
      case ParamType::f32: {
        const double d = PyFloat_AsDouble(value.ptr());
        // -1.0 is both a legal value and the error return, so only a pending exception tells them
        // apart.
        if (d == -1.0 && PyErr_Occurred()) {
          PyErr_Clear();
          throw py::type_error(what() + " must be a real number");
        }
        const auto f = static_cast<float>(d);
        // 1e39 is finite as a double but becomes infinity as a float, so it is refused. An
        // infinity or NaN passed on purpose goes through.
        if (std::isfinite(d) && std::isinf(f)) {
          throw py::value_error(what() + "=" + std::string(py::repr(value)) +
                                " is beyond the float32 range");
        }
        store(record_, p.offset, f);
        break;
      }
      case ParamType::i32:
        store(record_, p.offset,
              static_cast<int32_t>(int_in(value, std::numeric_limits<int32_t>::min(),
                                          std::numeric_limits<int32_t>::max(), what)));
        break;
      case ParamType::u8:
        store(record_, p.offset, static_cast<uint8_t>(int_in(value, 0, 255, what)));
        break;
      case ParamType::b8: {
        static const py::object& numpyBool =
            *new py::object(py::module_::import("numpy").attr("bool_"));
        // Python and NumPy booleans are taken by their truth; anything else must be an integer 0
        // or 1, so 2 is an error rather than true.
        const bool isBool = PyBool_Check(value.ptr()) || py::isinstance(value, numpyBool);
        const bool yes =
            isBool ? PyObject_IsTrue(value.ptr()) == 1 : int_in(value, 0, 1, what) != 0;
        store(record_, p.offset, static_cast<uint8_t>(yes));
        break;
      }
    }
  }
}

void KernelCall::take_windows(const py::tuple& windows) {
  // A generator's values and a checked buffer's indices are those of one job, so neither is
  // split into several.
  if ((has_checked(kernel_) || is_generator(kernel_)) && length_ > job_length_limit()) {
    throw py::value_error(who(kernel_) + ": " + std::to_string(length_) + " elements, but " +
                          (is_generator(kernel_) ? "a generator" : "a checked buffer") +
                          " runs as one job of at most " + std::to_string(job_length_limit()));
  }
  std::size_t k = 0;
  for (const Bound& b : bound_) {
    if (!b.info->checked) continue;
    const py::handle window = windows[k++];
    // The default window is the whole array. For an empty array that is low 0, high -1, and an
    // explicit pair is refused because no index lies in [0, -1].
    int64_t low = 0, high = length_ - 1;
    if (!window.is_none()) {
      const std::string what = who(kernel_) + ": " + keyword_name(b.info->name) + "_window";
      if (!py::isinstance<py::sequence>(window) || py::len(window) != 2)
        throw py::value_error(what + " must be a pair (min_index, max_index)");
      low = int_in(window[py::int_(0)], 0, length_ - 1, [&] { return what + " min_index"; });
      // Using low as the lower bound refuses a reversed pair. With 10 elements, (2, 5) and (4, 4)
      // are accepted and (5, 2) is not.
      high = int_in(window[py::int_(1)], low, length_ - 1, [&] { return what + " max_index"; });
    }
    store(record_, b.info->offset,
          checked_buffer(b.base, length_, static_cast<int32_t>(low), static_cast<int32_t>(high)));
  }
}

void KernelCall::set_options(const CallArgs& args) {
  const int engineThreads = box_->engine().threads();
  // An option left as None keeps the default already in options_. A thread count may lower the
  // engine's own but not exceed it.
  if (!args.threads.is_none()) {
    options_.threads = static_cast<int>(int_in(
        args.threads, 1, engineThreads, [&] { return who(kernel_) + ": threads"; },
        ", the engine's thread count"));
  }
  if (!args.rangeSize.is_none()) {
    options_.rangeSize = static_cast<int32_t>(
        int_in(args.rangeSize, 1, kMaxJobLength, [&] { return who(kernel_) + ": range_size"; }));
  }
}

void KernelCall::place(int64_t offset) {
  for (const Bound& b : bound_) {
    if (b.info->checked) continue;  // one job: the buffers were set over the whole arrays
    // The offset counts elements: 128 moves a float32 array by 512 bytes and a half array by 256.
    // The product is taken in 64 bits.
    const void* address = b.base + offset * static_cast<int64_t>(elem_type_size(b.info->type));
    // The pointer itself goes into the record, not what it points to.
    store(record_, b.info->offset, address);
  }
}

void KernelCall::run() {
  // A job longer than the limit runs as several, each a whole number of 64-element blocks
  // where the limit allows, so that every job but the last keeps its arrays' alignment.
  const int64_t limit = job_length_limit();
  // The full limit of 2147483647 gives steps of 2147483584, a limit of 100 gives 64, and a limit
  // of 10 is used as it is.
  const int64_t step = limit >= 64 ? limit / 64 * 64 : limit;
  Engine& engine = box_->engine();
  int64_t offset = 0;
  // The body runs at least once, so an empty array still goes to the engine as a job of length 0.
  do {
    const int64_t count = std::min(step, length_ - offset);
    place(offset);
    JobResult result;
    {
      // Other Python threads can run during the job. The inner scope takes the GIL back before the
      // result is turned into Python exceptions.
      py::gil_scoped_release unlocked;
      result = engine.run(kernel_, record_, count, options_);
    }
    // Nothing is rolled back: the outputs of earlier jobs of this call stay written when a later
    // one aborts or fails.
    if (result.aborted()) {
      if (!abort_exception()) throw std::runtime_error(result.describe());  // _swath alone
      const py::object error = abort_exception()(result.exceptionType, result.message);
      // The exception is built by calling the registered type, then set as Python's current error,
      // which error_already_set picks up and carries to the caller.
      PyErr_SetObject(abort_exception().ptr(), error.ptr());
      throw py::error_already_set();
    }
    if (!result.ok()) throw std::runtime_error(who(kernel_) + ": " + result.message);
    // Signals are looked at between jobs, so Ctrl-C takes effect once the job in progress has
    // ended.
    if (PyErr_CheckSignals() != 0) throw py::error_already_set();
    offset += count;
  } while (offset < length_);
}

py::object KernelCall::result() const {
  // A single output comes back bare, several as a tuple in the kernel's array order. An array
  // given through `out` is returned as that same object.
  if (outputs_.size() == 1) return outputs_[0];
  py::tuple all(outputs_.size());
  for (std::size_t i = 0; i < outputs_.size(); ++i) all[i] = outputs_[i];
  return all;
}

double KernelCall::engine_seconds(int64_t repeats) {
  if (length_ > job_length_limit()) throw py::value_error("one job at most");
  // Set once, outside the timed loop. Every repeat uses the same addresses, so an in-place kernel
  // works on the previous repeat's results.
  place(0);
  Engine& engine = box_->engine();
  // Released before the clock starts and taken back after it stops, so waiting for the GIL is not
  // timed. A throw from the loop also takes it back while unwinding.
  py::gil_scoped_release unlocked;
  const auto start = std::chrono::steady_clock::now();
  for (int64_t i = 0; i < repeats; ++i) {
    if (!engine.run(kernel_, record_, length_, options_).ok())
      throw std::runtime_error("the job did not complete");
  }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  // The divisor is at least 1, so zero repeats do not divide by zero.
  return took.count() / static_cast<double>(std::max<int64_t>(repeats, 1));
}

}  // namespace swath::python
