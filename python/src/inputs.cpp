/*
 * Turns one Python argument into a NumPy array of the element type a kernel reads, or throws an
 * error that names the argument. take_input tries the value as an array, then as a NumPy scalar,
 * then as a Python number or list, and last as whatever NumPy can convert. Typed data must match
 * the wanted kind and size and is passed on uncast, while Python numbers go through weakly_typed,
 * fill and store_element, which convert them one at a time. The dtypes compared against come from
 * a table that element_descr builds on first use. Callers must hold the GIL.
 */
#include "inputs.h"

#include <pybind11/pybind11.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "arguments.h"

namespace swath::python {
namespace {

namespace py = pybind11;

std::string type_text(ElemType type) { return dtype_text(element_descr(type)); }

[[noreturn]] void wrong_dtype(const PyArray_Descr* have, ElemType want, const ArgName& what) {
  throw py::type_error(what.text() + " has dtype " + dtype_text(have) + ", but the kernel reads " +
                       type_text(want) + " (arrays are never cast)");
}

// The types a Python number may be stored as through store_float, which treats whatever is neither
// f64 nor f32 as f16.
bool is_float(ElemType t) { return t == ElemType::f16 || t == ElemType::f32 || t == ElemType::f64; }

// The binary16 nearest `d`: rounded to odd into a float, whose 13 further bits keep the one
// rounding to nearest half exact, then to the nearest half.
uint16_t double_to_half(double d) {
  float f = static_cast<float>(d);
  // Only a finite value that the cast changed needs mending; exact values, infinities and NaN go
  // on as they are.
  if (std::isfinite(d) && static_cast<double>(f) != d) {
    // A cast that rounded away from zero is stepped back, so that f is d cut off toward zero.
    if (std::fabs(static_cast<double>(f)) > std::fabs(d)) f = std::nextafter(f, 0.0f);
    // The low bit records that something was cut off. For d = 1 + 2^-11 + 2^-40 the cast gives 1 +
    // 2^-11, a tie between two halves that would go to the even one, 1; with the bit set it lies
    // above the tie and rounds up to 1 + 2^-10, the half nearest d.
    f = std::bit_cast<float>(std::bit_cast<uint32_t>(f) | 1u);
  }
  return float_to_half(f);
}

// Stores a Python float (or int, or bool) as the float type `t` at `dest`.
void store_float(double d, PyObject* value, ElemType t, void* dest, const ArgName& what) {
  const auto beyond = [&] {
    return py::value_error(what.text() + "=" + repr(value) + " is beyond the " + type_text(t) +
                           " range");
  };
  if (t == ElemType::f64) {
    std::memcpy(dest, &d, sizeof d);
  } else if (t == ElemType::f32) {
    const auto f = static_cast<float>(d);
    // Only a finite value that became infinite is out of range: 1e39 is refused, while an infinity
    // given as such is stored.
    if (std::isfinite(d) && std::isinf(f)) throw beyond();
    std::memcpy(dest, &f, sizeof f);
  } else {
    const uint16_t h = double_to_half(d);
    // The mask drops the sign, so both infinities match. 65519.0 still rounds to 65504, the
    // largest half, but 65520.0 rounds to infinity and is refused.
    if (std::isfinite(d) && (h & 0x7FFF) == 0x7C00) throw beyond();
    std::memcpy(dest, &h, sizeof h);
  }
}

template <typename T>
std::pair<long long, unsigned long long> range_of() {
  // The low end is signed and the high end unsigned, so that one pair type can hold both -2^63 and
  // 2^64 - 1.
  return {std::numeric_limits<T>::min(), std::numeric_limits<T>::max()};
}

// The range of an integer element type, from the element list.
std::pair<long long, unsigned long long> int_range(ElemType t) {
  // The element list expands to one case per type. The type's kind, turned into text, decides: a
  // kind ending in "_int" returns its range, and the others break out to the throw below.
  switch (t) {
#define SWATH_ELEMENT(name, type, kind, bits, npy)                          \
  case ElemType::name:                                                      \
    if (std::string_view(#kind).ends_with("_int")) return range_of<type>(); \
    break;
#include "swath/element_types.def"
#undef SWATH_ELEMENT
    default:
      break;
  }
  throw std::logic_error("not an integer element type");
}

// Stores a Python int as the integer type `t` at `dest`; an OverflowError outside its range.
void store_int(PyObject* value, ElemType t, void* dest, const ArgName& what) {
  const auto [low, high] = int_range(t);
  int overflow = 0;
  const long long v = PyLong_AsLongLongAndOverflow(value, &overflow);
  // -1 is also a valid value, and the one returned on overflow without an error set, so only the
  // error state tells a failure.
  if (v == -1 && PyErr_Occurred()) throw py::error_already_set();
  auto word = static_cast<unsigned long long>(v);
  // The sign is tested before the unsigned comparison, as -1 seen as a word is 2^64 - 1. For a
  // signed 8-bit type, -128 passes v >= low and 200 fails word <= 127.
  bool fits = !overflow && v >= low && (v < 0 || word <= high);
  // An int above 2^63 - 1 gets a second try if the type reaches that far: 2^63 fits an unsigned
  // 64-bit type, while 2^64 fails the conversion, whose error is cleared in favour of the one
  // below.
  if (overflow > 0 &&
      high > static_cast<unsigned long long>(std::numeric_limits<long long>::max())) {
    word = PyLong_AsUnsignedLongLong(value);
    fits = !PyErr_Occurred();
    PyErr_Clear();
  }
  if (!fits) {
    PyErr_Format(PyExc_OverflowError, "%s=%s is outside the %s range", what.text().c_str(),
                 repr(value).c_str(), type_text(t).c_str());
    throw py::error_already_set();
  }
  // Two's complement, little-endian: an integer in the type's range is its word's low bytes.
  std::memcpy(dest, &word, elem_type_size(t));
}

// Stores one element given as a Python number or a NumPy scalar.
void store_element(PyObject* value, ElemType t, void* dest, const ArgName& what) {
  // NumPy scalars must be tested first: np.float64 is a subclass of Python's float and would
  // otherwise be converted as an untyped number.
  if (PyArray_IsScalar(value, Generic)) {
    Ref descr = Ref::steal(reinterpret_cast<PyObject*>(PyArray_DescrFromScalar(value)));
    const auto* d = reinterpret_cast<PyArray_Descr*>(descr.get());
    if (!same_type(d, element_descr(t))) {
      throw py::type_error(what.text() + " holds a NumPy scalar of dtype " + dtype_text(d) +
                           ", but the kernel reads " + type_text(t) +
                           " (NumPy scalars are never cast)");
    }
    PyArray_ScalarAsCtype(value, dest);
    return;
  }
  const bool isBool = PyBool_Check(value);
  // A bool input takes True and False alone; the ints 0 and 1 are refused.
  if (t == ElemType::b8) {
    if (!isBool) {
      throw py::type_error(what.text() + " holds a Python " + type_name(value) +
                           ", but the kernel reads bool: give True or False");
    }
    const uint8_t b = value == Py_True;
    std::memcpy(dest, &b, 1);
  } else if (PyLong_Check(value)) {  // bool included: 1 or 0
    if (is_float(t)) {
      const double d = PyLong_AsDouble(value);
      // An int too large even for a double, such as 10**400, fails here; one that fits a double
      // but not the type is caught in store_float.
      if (d == -1.0 && PyErr_Occurred()) {
        PyErr_Clear();
        PyErr_Format(PyExc_OverflowError, "%s=%s is beyond the %s range", what.text().c_str(),
                     repr(value).c_str(), type_text(t).c_str());
        throw py::error_already_set();
      }
      store_float(d, value, t, dest, what);
    } else {
      store_int(value, t, dest, what);
    }
  } else if (PyFloat_Check(value)) {
    if (!is_float(t)) {
      throw py::type_error(what.text() + " holds a Python float, but the kernel reads " +
                           type_text(t) + ": a float does not convert to an integer without loss");
    }
    store_float(PyFloat_AS_DOUBLE(value), value, t, dest, what);
  } else {
    throw py::type_error(what.text() + " holds a " + type_name(value) +
                         ": a list given for an array "
                         "may hold Python numbers and NumPy scalars of the kernel's dtype "
                         "(np.stack joins arrays)");
  }
}

// Subclasses count too. The PySequence_Fast macros used on these values work on lists and tuples
// only, so this test has to come before them.
bool is_sequence(PyObject* value) { return PyList_Check(value) || PyTuple_Check(value); }

// Descends one list level per axis and stores each number at the address the strides give. The
// shape was read along first items only, so every other branch is checked here: [[1, 2], [3]] has
// shape (2, 2) and fails at its second row, and [1, [2]] has shape (2,) and fails at its second
// item.
void fill(PyObject* value, int depth, int ndim, const npy_intp* shape, const npy_intp* strides,
          char* dest, ElemType t, const ArgName& what) {
  if (depth == ndim) {
    if (is_sequence(value))
      throw py::value_error(what.text() + " is a ragged list (inhomogeneous shape)");
    store_element(value, t, dest, what);
    return;
  }
  if (!is_sequence(value) || PySequence_Fast_GET_SIZE(value) != shape[depth])
    throw py::value_error(what.text() + " is a ragged list (inhomogeneous shape)");
  for (npy_intp i = 0; i < shape[depth]; ++i) {
    fill(PySequence_Fast_GET_ITEM(value, i), depth + 1, ndim, shape, strides,
         dest + i * strides[depth], t, what);
  }
}

// A Python number, or a (nested) list or tuple of them, as an array of `t`.
Ref weakly_typed(PyObject* value, ElemType t, const ArgName& what) {
  npy_intp shape[NPY_MAXDIMS];
  int ndim = 0;
  // Follows the first items down: [[1, 2, 3], [4, 5, 6]] gives (2, 3), and a bare number leaves
  // ndim at 0.
  for (PyObject* level = value; is_sequence(level);) {
    // This bound also ends the walk through a list that contains itself.
    if (ndim == NPY_MAXDIMS) throw py::value_error(what.text() + " is nested too deeply");
    shape[ndim++] = PySequence_Fast_GET_SIZE(level);
    // An empty level has no first item to follow, so it closes the shape: [[], []] gives (2, 0).
    if (shape[ndim - 1] == 0) break;
    level = PySequence_Fast_GET_ITEM(level, 0);
  }
  PyArray_Descr* descr = element_descr(t);
  // PyArray_Empty takes over a reference to the dtype, and the one from element_descr is borrowed
  // from its table.
  Py_INCREF(descr);
  Ref array = Ref::steal(PyArray_Empty(ndim, shape, descr, 0));
  if (!array) throw py::error_already_set();
  auto* a = reinterpret_cast<PyArrayObject*>(array.get());
  fill(value, 0, ndim, shape, PyArray_STRIDES(a), static_cast<char*>(PyArray_DATA(a)), t, what);
  return array;
}

}  // namespace

std::string ArgName::text() const {
  return who(*signature->kernel) + ": " + PyUnicode_AsUTF8(signature->names[slot]);
}

PyArray_Descr* element_descr(ElemType type) {
  // Built on the first call and kept for the life of the process, so the borrowed pointers handed
  // out stay valid. If building throws, the static stays unset and the next call tries again.
  static PyArray_Descr** descrs = [] {
    // The element list's NumPy type strings ("<f4", "|b1"): the native dtypes on this
    // little-endian platform. Index 0, ElemType::none, has none.
    static constexpr std::pair<ElemType, const char*> kTypes[] = {
#define SWATH_ELEMENT(name, type, kind, bits, npy) {ElemType::name, npy},
#include "swath/element_types.def"
#undef SWATH_ELEMENT
    };
    // The trailing () sets every entry to null, which the check below relies on to catch a type
    // without a dtype. The size holds as long as the enum's values run on from 1 without gaps.
    auto** all = new PyArray_Descr*[std::size(kTypes) + 1]();
    for (const auto& [t, npy] : kTypes) {
      Ref text = Ref::steal(PyUnicode_FromString(npy));
      PyArray_Descr* d = nullptr;
      if (!text || !PyArray_DescrConverter(text.get(), &d)) throw py::error_already_set();
      all[static_cast<int>(t)] = d;
    }
    return all;
  }();
  PyArray_Descr* d = descrs[static_cast<int>(type)];
  if (!d) throw std::logic_error("no NumPy dtype for element type none");
  return d;
}

std::string dtype_text(const PyArray_Descr* d) {
  Ref text = Ref::steal(PyObject_Str(reinterpret_cast<PyObject*>(const_cast<PyArray_Descr*>(d))));
  const char* utf8 = text ? PyUnicode_AsUTF8(text.get()) : nullptr;
  // A dtype that cannot be printed becomes "?" with no Python error left behind, so the message
  // being built still gets out.
  if (!utf8) PyErr_Clear();
  return utf8 ? utf8 : "?";
}

void refuse_masked(PyObject* value, const ArgName& what) {
  // numpy.ma is imported when the first candidate turns up, and the class reference is then kept
  // for good.
  static PyObject* masked = [] {
    Ref ma = Ref::steal(PyImport_ImportModule("numpy.ma"));
    PyObject* type = ma ? PyObject_GetAttrString(ma.get(), "MaskedArray") : nullptr;
    if (!type) throw py::error_already_set();
    return type;
  }();
  const int isMasked = PyObject_IsInstance(value, masked);
  if (isMasked < 0) throw py::error_already_set();
  if (isMasked) {
    throw py::type_error(what.text() +
                         " is a numpy.ma.MaskedArray, whose mask the kernel would "
                         "drop: pass its data (x.filled(value) or x.data)");
  }
}

TakenInput take_input(PyObject* value, ElemType type, const ArgName& what) {
  PyArray_Descr* want = element_descr(type);
  if (PyArray_Check(value)) {
    // An exact ndarray cannot be a masked array, so only subclasses pay for the test.
    if (!PyArray_CheckExact(value)) refuse_masked(value, what);
    const PyArray_Descr* have = PyArray_DESCR(reinterpret_cast<PyArrayObject*>(value));
    if (!same_type(have, want)) wrong_dtype(have, type, what);
    return {Ref::borrow(value), true};
  }
  if (PyArray_IsScalar(value, Generic)) {
    Ref descr = Ref::steal(reinterpret_cast<PyObject*>(PyArray_DescrFromScalar(value)));
    const auto* have = reinterpret_cast<PyArray_Descr*>(descr.get());
    if (!same_type(have, want)) wrong_dtype(have, type, what);
    // The new 0-d array holds its own copy of the value, so it is not shared.
    Ref array = Ref::steal(PyArray_FromScalar(value, nullptr));
    if (!array) throw py::error_already_set();
    return {std::move(array), false};
  }
  // True and False come this way too, as bool is a subclass of int.
  if (PyLong_Check(value) || PyFloat_Check(value) || is_sequence(value))
    return {weakly_typed(value, type, what), false};
  // Anything else NumPy makes an array of (the buffer protocol, __array__), checked as an array.
  Ref array = Ref::steal(PyArray_FromAny(value, nullptr, 0, 0, 0, nullptr));
  if (!array) throw py::error_already_set();
  const PyArray_Descr* have = PyArray_DESCR(reinterpret_cast<PyArrayObject*>(array.get()));
  if (!same_type(have, want)) wrong_dtype(have, type, what);
  // An array made through the buffer protocol may view the object's own memory, so it counts as
  // shared.
  return {std::move(array), true};
}

bool is_dask_array(PyObject* value) {
  // The common argument types are answered without a module lookup.
  if (PyArray_Check(value) || PyLong_Check(value) || PyFloat_Check(value) || is_sequence(value))
    return false;
  PyObject* module = PyDict_GetItemString(PyImport_GetModuleDict(), "dask.array");  // borrowed
  if (!module) return false;
  Ref type = Ref::steal(PyObject_GetAttrString(module, "Array"));
  // A module still being imported may not have the attribute yet; the answer is then no, with no
  // error left set.
  if (!type) {
    PyErr_Clear();
    return false;
  }
  const int is = PyObject_IsInstance(value, type.get());
  if (is < 0) throw py::error_already_set();
  return is != 0;
}

}  // namespace swath::python
