// An owned reference to a Python object, for the call path's frames, which stay alive while the
// GIL is released for a job.
#pragma once

#include <Python.h>

#include <utility>

namespace swath::python {

// True once Python has ended the calling thread while it waited for the GIL (a daemon thread at
// interpreter exit): the thread unwinds without the GIL, so nothing may be released, as NumPy's
// C code leaks on that path too.
bool& thread_lost_gil();

class Ref {
 public:
  Ref() = default;
  static Ref steal(PyObject* p) { return Ref(p); }
  static Ref borrow(PyObject* p) {
    Py_XINCREF(p);
    return Ref(p);
  }
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  Ref(Ref&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  Ref& operator=(Ref&& o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  ~Ref() {
    if (p_ && !thread_lost_gil()) Py_DECREF(p_);
  }

  PyObject* get() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  PyObject* release() { return std::exchange(p_, nullptr); }  // a new reference for the caller

 private:
  explicit Ref(PyObject* p) : p_(p) {}
  PyObject* p_ = nullptr;
};

}  // namespace swath::python
