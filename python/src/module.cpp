// swath._swath: the native half of the swath package. The package's functions are made from
// the table this module returns, and each calls run() with its kernel's row index.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <memory>
#include <string>

#include "engines.h"
#include "kernel_call.h"
#include "names.h"
#include "swath/engine.h"

namespace swath::python {
namespace {

// A parameter's usual value as the Python value its keyword takes.
py::object usual_value(const ParamInfo& p) {
  // The row keeps its usual value as one number whatever the type, so the case decides the Python
  // type: a usual of 1 comes out as 1.0, 1 or True.
  switch (p.type) {
    case ParamType::f32:
      return py::float_(p.usual);
    case ParamType::i32:
    case ParamType::u8:
      return py::int_(static_cast<long long>(p.usual));
    case ParamType::b8:
      return py::bool_(p.usual != 0);
  }
  // Reached only for a type outside the four cases. With no default label, a compiler can warn
  // when a new enumerator is left out of the switch.
  return py::none();
}

// One dict per row, with the Python names beside the table's.
py::list table() {
  py::list rows;
  for (std::size_t i = 0; i < kernel_table().size(); ++i) {
    const KernelInfo& k = kernel_table()[i];
    py::list arrays, params;
    for (const ArrayInfo& a : k.arrays) {
      // Both spellings go out: "name" is the Python keyword and "field" the record's own, so
      // minValue is listed as min_value beside minValue.
      arrays.append(py::dict(py::arg("name") = keyword_name(a.name), py::arg("field") = a.name,
                             py::arg("role") = array_role_name(a.role),
                             py::arg("dtype") = numpy_dtype(a.type),
                             py::arg("checked") = a.checked));
    }
    for (const ParamInfo& p : k.params) {
      params.append(py::dict(py::arg("name") = keyword_name(p.name), py::arg("field") = p.name,
                             py::arg("type") = param_type_name(p.type),
                             py::arg("usual") = usual_value(p)));
    }
    const Accuracy& a = k.accuracy;
    // "index" is the row's position in kernel_table() and is what _run takes as its kernel, so
    // sorting or filtering this list must leave the value as it is.
    rows.append(py::dict(
        py::arg("index") = i, py::arg("name") = k.name, py::arg("function") = function_name(k.name),
        py::arg("id") = k.id, py::arg("family") = k.family, py::arg("job") = k.job,
        py::arg("arrays") = arrays, py::arg("params") = params,
        py::arg("accuracy") = py::dict(
            py::arg("cls") = std::string(accuracy_class_name(a.cls)),
            py::arg("nan_bits_fixed") = a.nanBitsFixed, py::arg("function") = a.function,
            py::arg("bound_ulp") = a.boundUlp, py::arg("description") = describe_accuracy(a))));
  }
  return rows;
}

std::shared_ptr<EngineBox> make_engine(py::object threads, py::object library) {
  // A given count goes to EngineBox as it is; a value that does not convert to a C++ int raises
  // here, before the library is looked up.
  const int count = threads.is_none() ? hardware_threads() : threads.cast<int>();
  const Library& lib = kernel_library(library.is_none() ? "" : library.cast<std::string>());
  return std::make_shared<EngineBox>(lib, count);
}

}  // namespace
}  // namespace swath::python

PYBIND11_MODULE(_swath, m) {
  using namespace swath::python;
  // Runs before the module offers any way to make an engine, so no engine made from Python comes
  // earlier.
  watch_forks();
  // A swath::Error leaving any function bound here arrives in Python as this class, and as a
  // subclass of RuntimeError it is also caught by handlers for that. Aborts use a separate class,
  // handed in through _set_abort_exception.
  py::register_exception<swath::Error>(m, "Error", PyExc_RuntimeError);

  // The shared_ptr holder matches what make_engine returns and lets a KernelCall share ownership
  // of its engine through box_.
  py::class_<EngineBox, std::shared_ptr<EngineBox>>(m, "Engine", R"(An engine of its own.

Engine(threads=None, library=None): a pool of `threads` worker threads (default: the CPUs this
process may run on) over the kernel library at `library` (default: $SWATH_LIBRARY, else the
libswath.so found relative to the module). Pass it as engine= to any kernel function. Jobs on
one engine run one at a time; an engine made before a fork cannot be used in the child.)")
      .def(py::init(&make_engine), py::arg("threads") = py::none(), py::arg("library") = py::none())
      .def_property_readonly("threads", [](EngineBox& b) { return b.engine().threads(); })
      .def_property_readonly("library", &EngineBox::library_path)
      .def_property_readonly("pid", &EngineBox::pid)
      .def("__repr__", [](EngineBox& b) {
        return "swath.Engine(threads=" + std::to_string(b.engine().threads()) + ", library='" +
               b.library_path() + "')";
      });

  m.attr("__version__") = swath::swath_version();  // the engine's, which is the project's
  m.def("_table", &table);
  m.def("_run", [](std::size_t kernel, py::tuple arrays, py::tuple params, py::tuple windows,
                   py::object out, py::object threads, py::object rangeSize, py::object engine) {
    // The braces fill CallArgs by position. Several neighbours have the same type, so swapping
    // two, such as threads and rangeSize, would still compile; keep this order and the struct's in
    // step.
    KernelCall call({kernel, arrays, params, windows, out, threads, rangeSize, engine});
    call.run();
    return call.result();
  });
  // The benchmark's C++ side: seconds per job of the same job run `repeats` times in a loop.
  m.def("_engine_seconds", [](std::size_t kernel, py::tuple arrays, py::tuple params,
                              py::object out, py::object threads, int64_t repeats) {
    // A new py::tuple has null slots, not None, so each one is filled before KernelCall reads it.
    // None means no window.
    py::tuple windows(8);
    for (std::size_t i = 0; i < 8; ++i) windows[i] = py::none();
    KernelCall call({kernel, arrays, params, windows, out, threads, py::none(), py::none()});
    // The constructor has already checked the arrays and filled the record, so that work stays
    // outside the measured time.
    return call.engine_seconds(repeats);
  });
  m.def("default_engine", &module_engine,
        "The module's engine, made on first use (and again in a process forked since).");
  m.def(
      "set_threads",
      [](py::object threads) {
        // 0 stands for None here. A caller cannot pass it: set_threads(0) fails the range check
        // and raises ValueError, leaving the current setting untouched.
        int count = 0;
        if (!threads.is_none()) {
          count = threads.cast<int>();
          if (count < 1 || count > swath::kMaxEngineThreads) {
            throw py::value_error("set_threads: an engine has 1 to " +
                                  std::to_string(swath::kMaxEngineThreads) + " threads, not " +
                                  std::to_string(count));
          }
        }
        set_module_threads(count);
      },
      py::arg("threads"),
      "Gives the module's engine `threads` threads from its next job on (None: $SWATH_THREADS, "
      "else the CPUs this process may run on). Jobs already running finish on the old one.");
  // The package has to call this before a job can abort, since run() raises the class set here.
  m.def("_set_abort_exception", &set_abort_exception);
  m.def("_job_length_limit", &job_length_limit);
  // Lowering the limit lets short arrays take the several-jobs path: with a limit of 10, 25
  // elements need at least three jobs.
  m.def("_set_job_length_limit", &set_job_length_limit);
  // These two call the same functions as table(), so names worked out in Python agree with the
  // rows.
  m.def("_function_name", [](const std::string& kernel) { return function_name(kernel); });
  m.def("_keyword_name", [](const std::string& field) { return keyword_name(field); });
}
