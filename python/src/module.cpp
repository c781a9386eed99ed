// swath._swath: the native half of the swath package. The package's functions are the
// Function objects _function() makes, one per row of the table _table() returns.
#define SWATH_PYTHON_IMPORTS_NUMPY
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <memory>
#include <string>
#include <vector>

#include "arguments.h"
#include "engines.h"
#include "inputs.h"
#include "kernel_call.h"
#include "kernel_function.h"
#include "names.h"
#include "numpy_api.h"  // first: it defines what the NumPy header of the other files refers to
#include "swath/engine.h"

namespace py = pybind11;

namespace swath::python {
namespace {

py::object dtype_of(ElemType type) {
  // Borrowing takes a reference of its own, so the dict that receives the dtype can drop it
  // without touching the one element_descr() handed out.
  return py::reinterpret_borrow<py::object>(reinterpret_cast<PyObject*>(element_descr(type)));
}

// A parameter's usual value as the Python value its keyword takes.
py::object usual_value(const ParamInfo& p) {
  // A usual value of 1 becomes 1.0, 1 or True depending on the type, so Python shows a default of
  // the kind the keyword takes.
  switch (p.type) {
    case ParamType::f32:
      return py::float_(p.usual);
    case ParamType::i32:
    case ParamType::u8:
      return py::int_(static_cast<long long>(p.usual));
    case ParamType::b8:
      return py::bool_(p.usual != 0);
  }
  return py::none();
}

// One dict per row, with the Python names beside the table's and the row's text for people.
py::list table() {
  // Built afresh on each call, so a caller may change the rows without affecting later ones.
  py::list rows;
  for (std::size_t i = 0; i < kernel_table().size(); ++i) {
    const KernelInfo& k = kernel_table()[i];
    py::list arrays, params;
    // "name" is the keyword Python callers use and "field" the spelling in the kernel's record;
    // the two differ whenever the field has a capital letter, as min_value and minValue do.
    for (const ArrayInfo& a : k.arrays) {
      arrays.append(py::dict(py::arg("name") = keyword_name(a.name), py::arg("field") = a.name,
                             py::arg("role") = array_role_name(a.role),
                             py::arg("dtype") = dtype_of(a.type), py::arg("checked") = a.checked));
    }
    for (const ParamInfo& p : k.params) {
      params.append(py::dict(py::arg("name") = keyword_name(p.name), py::arg("field") = p.name,
                             py::arg("type") = param_type_name(p.type),
                             py::arg("usual") = usual_value(p)));
    }
    const Accuracy& a = k.accuracy;
    rows.append(py::dict(
        py::arg("index") = i, py::arg("name") = k.name, py::arg("function") = function_name(k.name),
        py::arg("id") = k.id, py::arg("family") = k.family, py::arg("job") = k.job,
        py::arg("arrays") = arrays, py::arg("params") = params, py::arg("computes") = k.computes,
        py::arg("unlike_numpy") = k.unlikeNumpy,
        py::arg("accuracy") = py::dict(
            py::arg("cls") = std::string(accuracy_class_name(a.cls)),
            py::arg("nan_bits_fixed") = a.nanBitsFixed, py::arg("function") = a.function,
            py::arg("bound_ulp") = a.boundUlp, py::arg("description") = describe_accuracy(a))));
  }
  return rows;
}

// `what` begins the error message, so each caller passes the name its user knows the argument by.
int thread_count(py::handle threads, const char* what) {
  return static_cast<int>(
      int_in(threads.ptr(), 1, kMaxEngineThreads, [&] { return std::string(what); }));
}

// A library path given as str, bytes or os.PathLike; "" for None (the default library).
std::string library_path(py::handle library) {
  if (library.is_none()) return "";
  // Gives a new reference to a str or bytes, or null with a Python error set. That error is
  // cleared below, because the message thrown in its place names the argument and the type
  // received.
  py::object path = py::reinterpret_steal<py::object>(PyOS_FSPath(library.ptr()));
  if (!path) {
    PyErr_Clear();
    throw py::type_error("swath.Engine: library must be a path (str, bytes or os.PathLike), not " +
                         type_name(library.ptr()));
  }
  // fsdecode turns bytes into str by the file system's encoding, so both kinds of path end up as
  // one UTF-8 string.
  const std::string text = py::module_::import("os").attr("fsdecode")(path).cast<std::string>();
  // Refused so that None remains the only way to ask for the default library.
  if (text.empty())
    throw py::value_error("swath.Engine: library='' names no file (None takes the default)");
  // As a C string the path would end at the NUL and could name a different file.
  if (text.find('\0') != std::string::npos)
    throw py::value_error("swath.Engine: library=" + repr(path.ptr()) + " holds a NUL character");
  return text;
}

std::shared_ptr<EngineBox> make_engine(py::object threads, py::object library) {
  // The thread count is settled first, so a bad `threads` raises before any library is looked up.
  const int count =
      threads.is_none() ? hardware_threads() : thread_count(threads, "swath.Engine: threads");
  const Library& lib = kernel_library(library_path(library));
  return std::make_shared<EngineBox>(lib, count);
}

}  // namespace
}  // namespace swath::python

// Runs once at import and exposes the native pieces the Python package assembles. NumPy's table is
// filled first, since arrays and dtypes are reached through it, and the function type is readied
// before _function() can be called. Names with a leading underscore serve the package, its tests
// and the benchmark, while Engine, Error, default_engine and set_threads are the public part.
PYBIND11_MODULE(_swath, m) {
  using namespace swath::python;
  // The function is called rather than the import_array() macro, which contains a return statement
  // of its own that does not suit this body.
  if (_import_array() < 0) throw py::error_already_set();
  watch_forks();
  // This registers a translator as well as the class, and raise_current_exception() consults the
  // registered translators. An engine error therefore raises the same class from a kernel call as
  // from a pybind11 method.
  py::register_exception<swath::Error>(m, "Error", PyExc_RuntimeError);

  // Held by shared_ptr because a KernelCall keeps its own share of the box: the engine outlives
  // the Python object if that goes away during a job.
  py::class_<EngineBox, std::shared_ptr<EngineBox>>(m, "Engine", R"(An engine of its own.

Engine(threads=None, library=None): a pool of `threads` worker threads, an int from 1 to 1024
(default: the CPUs this process may run on), over the kernel library at `library`, a str, bytes
or os.PathLike path (default: $SWATH_LIBRARY, else the libswath.so found relative to the
module). Pass it as engine= to any kernel function. Jobs on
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
  // Must succeed before make_function() runs, which allocates through the type's tp_alloc slot.
  add_function_type(m.ptr());
  m.def("_function",
        [](std::size_t index) { return py::reinterpret_steal<py::object>(make_function(index)); });
  // The benchmark's C++ side: seconds per job of the job a call of `function` with these
  // arguments runs, repeated `repeats` times in a loop.
  m.def("_engine_seconds",
        [](py::handle function, int64_t repeats, py::args args, py::kwargs kwargs) {
          // Rebuilds the vectorcall layout from pybind11's args and kwargs. A call with a, b and
          // x=1 gives all = {a, b, 1} and names = ("x",), with a positional count of 2. The
          // pointers are borrowed, and args and kwargs keep the objects alive until the lambda
          // returns.
          std::vector<PyObject*> all;
          py::tuple names(kwargs.size());
          for (py::handle a : args) all.push_back(a.ptr());
          std::size_t k = 0;
          for (auto [name, value] : kwargs) {
            // The name and its value are added in the same step, because bind_arguments() pairs
            // them by position.
            names[k++] = name;
            all.push_back(value.ptr());
          }
          return function_engine_seconds(function.ptr(), repeats, all.data(),
                                         static_cast<Py_ssize_t>(args.size()), names.ptr());
        });
  m.def("default_engine", &module_engine,
        "The module's engine, made on first use (and again in a process forked since).");
  m.def(
      "set_threads",
      [](py::object threads) {
        // 0 stands for None here. It cannot be confused with a caller's number, since
        // thread_count() asks for at least 1.
        set_module_threads(threads.is_none() ? 0
                                             : thread_count(threads, "swath.set_threads: threads"));
      },
      py::arg("threads"),
      "Gives the module's engine `threads` threads from its next job on (None: $SWATH_THREADS, "
      "else the CPUs this process may run on). Jobs already running finish on the old one.");
  m.def("_set_abort_exception", [](py::handle type) { set_abort_exception(type.ptr()); });
  m.def("_job_length_limit", &job_length_limit);
  m.def("_set_job_length_limit", &set_job_length_limit);
  // Exposed so that Python code can derive names by the same rules as the table. The lambda's
  // std::string owns the text that the string_view parameter refers to during the call.
  m.def("_function_name", [](const std::string& kernel) { return function_name(kernel); });
  m.def("_keyword_name", [](const std::string& field) { return keyword_name(field); });
}
