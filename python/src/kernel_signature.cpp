/*
 * Builds the description of each kernel's Python arguments from the kernel table and binds calls
 * against it. kernel_signature() makes a row's signature once and keeps it at a fixed address,
 * with its names interned. bind_arguments() then uses those names to sort a call's arguments into
 * slots, whose order both halves must share.
 */
#include "kernel_signature.h"

#include <pybind11/pybind11.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "names.h"

namespace swath::python {
namespace {

namespace py = pybind11;

PyObject* intern(const std::string& name) {
  PyObject* s = PyUnicode_InternFromString(name.c_str());
  if (!s) throw py::error_already_set();
  return s;
}

KernelSignature make_signature(std::size_t index) {
  const KernelInfo& k = kernel_table()[index];
  KernelSignature s{};
  s.index = index;
  s.kernel = &k;
  s.function = function_name(k.name);
  if (k.params.size() > kMaxParams) throw std::logic_error("a kernel with too many parameters");
  for (const ArrayInfo& a : k.arrays) {
    // Tested before each append, because the std::arrays are of fixed size and would otherwise be
    // written past their end.
    if (s.reads == kMaxArrays || s.windows == kMaxArrays)
      throw std::logic_error("a kernel with too many arrays");
    if (a.read()) s.read[s.reads++] = &a;
    if (a.checked) s.checked[s.windows++] = &a;
  }
  s.generator = s.reads == 0;
  int slot = 0;
  if (s.generator) {
    // Counting n as one read makes it a required positional argument in bind_arguments(), while
    // read[0] stays null.
    s.reads = 1;
    s.names[slot++] = intern("n");
  } else {
    for (int r = 0; r < s.reads; ++r) s.names[slot++] = intern(keyword_name(s.read[r]->name));
  }
  s.params = static_cast<int>(k.params.size());
  for (const ParamInfo& p : k.params) s.names[slot++] = intern(keyword_name(p.name));
  for (int w = 0; w < s.windows; ++w)
    s.names[slot++] = intern(keyword_name(s.checked[w]->name) + "_window");
  // This order must match out(), threads(), range_size() and engine(). With 2 reads, 1 parameter
  // and 1 window, out is slot 4 and engine slot 7 of 8.
  for (const char* option : {"out", "threads", "range_size", "engine"})
    s.names[slot++] = intern(option);
  return s;
}

[[noreturn]] void refuse(const KernelSignature& s, const std::string& problem) {
  throw py::type_error("swath." + s.function + "() " + problem);
}

}  // namespace

const KernelSignature& kernel_signature(std::size_t index) {
  // Never freed, and each signature sits behind its own pointer, so the references handed out stay
  // valid. The GIL is what keeps two threads from filling one row at once.
  static auto* all = new std::vector<std::unique_ptr<KernelSignature>>(kernel_table().size());
  if (index >= all->size()) {
    throw py::index_error("kernel index " + std::to_string(index) + " is outside [0, " +
                          std::to_string(all->size() - 1) + "]");
  }
  auto& s = (*all)[index];
  if (!s) s = std::make_unique<KernelSignature>(make_signature(index));
  return *s;
}

void bind_arguments(const KernelSignature& s, PyObject* const* args, Py_ssize_t nargs,
                    PyObject* kwnames, PyObject** slots) {
  // Only the arrays read, or n, may be positional; parameters, windows and options are
  // keyword-only.
  if (nargs > s.reads) {
    refuse(s, "takes " + std::to_string(s.reads) + " positional argument" +
                  (s.reads == 1 ? "" : "s") + " but " + std::to_string(nargs) + " were given");
  }
  for (Py_ssize_t i = 0; i < nargs; ++i) slots[i] = args[i];
  const int count = s.slots();
  const Py_ssize_t keywords = kwnames ? PyTuple_GET_SIZE(kwnames) : 0;
  for (Py_ssize_t k = 0; k < keywords; ++k) {
    PyObject* name = PyTuple_GET_ITEM(kwnames, k);
    int slot = 0;
    // The call site's names are interned as ours are, so the address usually decides.
    while (slot < count && s.names[slot] != name) ++slot;
    // A name built at run time may not be interned, so a miss by address is retried by text before
    // it counts as unknown.
    if (slot == count) {
      slot = 0;
      while (slot < count && PyUnicode_Compare(s.names[slot], name) != 0) ++slot;
      // PyUnicode_Compare returns -1 both for "less" and for an error, so only the error indicator
      // tells them apart.
      if (PyErr_Occurred()) throw py::error_already_set();
    }
    if (slot == count) {
      refuse(s, "got an unexpected keyword argument '" +
                    std::string(PyUnicode_AsUTF8(name) ? PyUnicode_AsUTF8(name) : "?") + "'");
    }
    // Catches a keyword that repeats a positional argument.
    if (slots[slot]) {
      refuse(s, "got multiple values for argument '" +
                    std::string(PyUnicode_AsUTF8(s.names[slot])) + "'");
    }
    // Keyword values follow the positional ones: with 2 positional arguments, keyword 0 is
    // args[2].
    slots[slot] = args[nargs + k];
  }
  for (int r = 0; r < s.reads; ++r) {
    if (!slots[r])
      refuse(s, "missing required argument '" + std::string(PyUnicode_AsUTF8(s.names[r])) + "'");
  }
}

}  // namespace swath::python
