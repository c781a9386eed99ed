/*
 * Implements the callable objects Python sees as kernel functions, from the creation of their type
 * to each call. add_function_type() must run first, because make_function() allocates from the
 * type it readies. A call enters through the vectorcall pointer, has its arguments bound to an
 * array of slots, and then either goes to swath.dask.map or becomes a KernelCall that runs the
 * job. Failures inside a call travel as C++ exceptions and become Python exceptions at its outer
 * edge. function_engine_seconds() binds and prepares in the same way but times the engine instead
 * of returning a result.
 */
#include "kernel_function.h"

#include <cxxabi.h>
#include <pybind11/pybind11.h>

#include <cstddef>
#include <string>

#include "arguments.h"
#include "inputs.h"
#include "kernel_call.h"
#include "kernel_signature.h"
#include "names.h"
#include "py_ref.h"

namespace swath::python {
namespace {

namespace py = pybind11;

// The interpreter finds the vectorcall pointer and the dict through the offsets
// add_function_type() records, so both must stay direct members of a standard-layout struct. The
// signature is not owned: kernel_signature() keeps it for the life of the process.
struct Function {
  PyObject_HEAD vectorcallfunc vectorcall;
  PyObject* dict;  // __name__, __qualname__, __module__, __doc__, __signature__, ...
  const KernelSignature* signature;
};

Function* as_function(PyObject* self) { return reinterpret_cast<Function*>(self); }

// A call with a Dask array among the arrays read goes to swath.dask.map, which returns a lazy
// Dask array after checking the dtypes. The other arrays read are taken as a call takes them
// (Python numbers and lists weakly typed), so that they reach Dask with the kernel's dtypes.
bool holds_dask_array(const KernelSignature& s, PyObject* const* slots) {
  // A generator's slot 0 holds the length n, although reads is 1, so there is no array to look at.
  if (s.generator) return false;
  for (int r = 0; r < s.reads; ++r) {
    // The exact-type test is a pointer comparison, so a plain NumPy array never pays for the Dask
    // check.
    if (!PyArray_CheckExact(slots[r]) && is_dask_array(slots[r])) return true;
  }
  return false;
}

PyObject* hand_to_dask(PyObject* self, const KernelSignature& s, PyObject* const* slots) {
  // An explicit out=None gets past this test and is forwarded with the other keywords below.
  if (slots[s.out()] && slots[s.out()] != Py_None) {
    throw py::type_error(who(*s.kernel) +
                         ": out= does not apply to a Dask array, whose result "
                         "is a new lazy Dask array");
  }
  Ref module = Ref::steal(PyImport_ImportModule("swath.dask"));
  Ref map = module ? Ref::steal(PyObject_GetAttrString(module.get(), "map")) : Ref();
  Ref args = Ref::steal(PyTuple_New(1 + s.reads));
  Ref kwargs = Ref::steal(PyDict_New());
  if (!map || !args || !kwargs) throw py::error_already_set();
  // PyTuple_SET_ITEM steals a reference, hence the release() of a fresh one here and of each array
  // below. If a later input throws, the tuple frees what it holds and tolerates the entries still
  // null.
  PyTuple_SET_ITEM(args.get(), 0, Ref::borrow(self).release());
  for (int r = 0; r < s.reads; ++r) {
    Ref array = is_dask_array(slots[r])
                    ? Ref::borrow(slots[r])
                    : take_input(slots[r], s.read[r]->type, ArgName{&s, r}).array;
    PyTuple_SET_ITEM(args.get(), 1 + r, array.release());
  }
  // Only the slots the caller filled are passed on, so the defaults stay with map. With 2 arrays
  // read, 1 parameter and no window, slot 2 is the parameter and slots 3 to 6 are the options.
  for (int k = s.reads; k < s.slots(); ++k) {
    if (slots[k] && PyDict_SetItem(kwargs.get(), s.names[k], slots[k]) < 0)
      throw py::error_already_set();
  }
  PyObject* result = PyObject_Call(map.get(), args.get(), kwargs.get());
  if (!result) throw py::error_already_set();
  return result;
}

PyObject* call(PyObject* self, PyObject* const* args, std::size_t nargsf, PyObject* kwnames) {
  const KernelSignature& s = *as_function(self)->signature;
  // Null means "not given", so the slots must start out zeroed. They hold borrowed references,
  // which the caller's arguments keep alive during the call.
  PyObject* slots[kMaxSlots] = {};
  try {
    // PyVectorcall_NARGS strips the flag bit that the interpreter may set in nargsf beside the
    // count.
    bind_arguments(s, args, PyVectorcall_NARGS(nargsf), kwnames, slots);
    if (holds_dask_array(s, slots)) return hand_to_dask(self, s, slots);
    KernelCall job(s, slots);
    return job.run();
  } catch (abi::__forced_unwind&) {
    // glibc unwinds a thread ended by pthread_exit with this exception, and swallowing it in the
    // handler below would abort the process. It has to be passed on.
    throw;
  } catch (...) {
    raise_current_exception();
    return nullptr;
  }
}

// Also runs for an object make_function() gave up on halfway, where dict may still be null;
// Py_CLEAR accepts that.
void dealloc(PyObject* self) {
  Py_CLEAR(as_function(self)->dict);
  Py_TYPE(self)->tp_free(self);
}

PyObject* repr(PyObject* self) {
  return PyUnicode_FromFormat("<swath function %s>",
                              as_function(self)->signature->function.c_str());
}

// As a class attribute it stays itself, like a builtin function; the type's __get__ also makes
// inspect and pydoc treat it as a routine.
PyObject* get(PyObject* self, PyObject*, PyObject*) { return Ref::borrow(self).release(); }

// Pickled by reference, as swath.<name>, so that Dask's workers find the same function.
PyObject* reduce(PyObject* self, PyObject*) {
  // A string from __reduce__ tells pickle to look up a global of that name in the object's
  // __module__, which make_function() sets to "swath". The name comes from the signature, so
  // changing __name__ does not change it.
  return PyUnicode_FromString(as_function(self)->signature->function.c_str());
}

PyMethodDef methods[] = {
    {"__reduce__", reduce, METH_NOARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

PyTypeObject functionType{};  // filled by add_function_type

}  // namespace

// Call only from inside a catch handler, since the translators rethrow the current exception to
// learn its type. The module's own translators are tried before those shared by all pybind11
// modules.
void raise_current_exception() {
  if (py::detail::apply_exception_translators(
          py::detail::get_local_internals().registered_exception_translators) ||
      py::detail::apply_exception_translators(
          py::detail::get_internals().registered_exception_translators)) {
    return;
  }
  PyErr_SetString(PyExc_SystemError, "an exception escaped the module's translators");
}

void add_function_type(PyObject* module) {
  Py_SET_REFCNT(reinterpret_cast<PyObject*>(&functionType), 1);  // static: never freed
  functionType.tp_name = "swath._swath.Function";
  functionType.tp_basicsize = sizeof(Function);
  // Without Py_TPFLAGS_BASETYPE Python cannot subclass the type, so comparing Py_TYPE with it
  // exactly is enough to recognise a function.
  functionType.tp_flags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_HAVE_VECTORCALL;
  functionType.tp_doc = "A kernel function of the swath package.";
  functionType.tp_vectorcall_offset = offsetof(Function, vectorcall);
  // Callers that bring a tuple and a dict come through tp_call, which repacks them for the same
  // vectorcall entry.
  functionType.tp_call = PyVectorcall_Call;
  functionType.tp_dictoffset = offsetof(Function, dict);
  functionType.tp_getattro = PyObject_GenericGetAttr;
  functionType.tp_setattro = PyObject_GenericSetAttr;
  functionType.tp_descr_get = get;
  functionType.tp_repr = repr;
  functionType.tp_dealloc = dealloc;
  functionType.tp_methods = methods;
  if (PyType_Ready(&functionType) < 0) throw py::error_already_set();
  // PyModule_AddObject steals a reference when it succeeds; this one is for the module.
  Py_INCREF(&functionType);
  if (PyModule_AddObject(module, "Function", reinterpret_cast<PyObject*>(&functionType)) < 0)
    throw py::error_already_set();
}

PyObject* make_function(std::size_t index) {
  const KernelSignature& s = kernel_signature(index);
  // tp_alloc zeroes the object, so an early throw leaves nothing uninitialised for dealloc to
  // read.
  Ref self = Ref::steal(functionType.tp_alloc(&functionType, 0));
  if (!self) throw py::error_already_set();
  Function* f = as_function(self.get());
  f->vectorcall = call;
  f->signature = &s;
  f->dict = PyDict_New();
  Ref name = Ref::steal(PyUnicode_FromString(s.function.c_str()));
  Ref module = Ref::steal(PyUnicode_FromString("swath"));
  if (!f->dict || !name || !module || PyDict_SetItemString(f->dict, "__name__", name.get()) < 0 ||
      PyDict_SetItemString(f->dict, "__qualname__", name.get()) < 0 ||
      PyDict_SetItemString(f->dict, "__module__", module.get()) < 0)
    throw py::error_already_set();
  return self.release();
}

double function_engine_seconds(PyObject* function, int64_t repeats, PyObject* const* args,
                               Py_ssize_t nargs, PyObject* kwnames) {
  // This check must precede as_function(), which casts without looking.
  if (Py_TYPE(function) != &functionType) throw py::type_error("not a swath function");
  const KernelSignature& s = *as_function(function)->signature;
  PyObject* slots[kMaxSlots] = {};
  // `args` has the vectorcall layout, the keyword values following the `nargs` positional ones.
  // Errors leave as C++ exceptions for the caller to translate, and Dask arrays are not diverted
  // here.
  bind_arguments(s, args, nargs, kwnames, slots);
  KernelCall job(s, slots);
  return job.engine_seconds(repeats);
}

}  // namespace swath::python
