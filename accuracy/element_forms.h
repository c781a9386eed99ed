// How the references of accuracy/ are written, and how each becomes an ElementSteps: a plain
// function of the row's element type, with the row's JobData first when it has parameters and
// the SLEEF values last when it calls SLEEF. A generator takes an Index instead of an element.
//   float neg(float x);
//   float affine(const AffineF32Job& job, float x);
//   float log1p(float x, SleefValues& sleef);
//   float celu(const AlphaF32Job& job, float x, SleefValues& sleef);
//   float range(const RangeF32Job& job, Index i);
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "accuracy/kernel_reference.h"

namespace swath::accuracy::forms {

// The absolute element index, for generators.
struct Index {
  int32_t i;
};

template <class T>
T element_as(uint64_t bits) {
  T v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

template <class T>
uint64_t bits_from(T v) {
  uint64_t bits = 0;
  std::memcpy(&bits, &v, sizeof v);
  return bits;
}

template <class Job>
Job job_of(const std::byte* record) {
  Job job;
  std::memcpy(&job, record, sizeof job);
  return job;
}

template <class In>
In input_of(const uint64_t* in, int32_t index) {
  if constexpr (std::is_same_v<In, Index>) {
    return Index{index};
  } else {
    return element_as<In>(in[0]);
  }
}

template <class Signature>
struct Form;

template <class Out, class In>
struct Form<Out (*)(In)> {
  template <auto F>
  static void run(const std::byte*, int32_t index, const uint64_t* in, uint64_t* out,
                  SleefValues&) {
    out[0] = bits_from(F(input_of<In>(in, index)));
  }
};

template <class Out, class Job, class In>
struct Form<Out (*)(const Job&, In)> {
  template <auto F>
  static void run(const std::byte* record, int32_t index, const uint64_t* in, uint64_t* out,
                  SleefValues&) {
    out[0] = bits_from(F(job_of<Job>(record), input_of<In>(in, index)));
  }
};

template <class Out, class In>
struct Form<Out (*)(In, SleefValues&)> {
  template <auto F>
  static void run(const std::byte*, int32_t index, const uint64_t* in, uint64_t* out,
                  SleefValues& sleef) {
    out[0] = bits_from(F(input_of<In>(in, index), sleef));
  }
};

template <class Out, class Job, class In>
struct Form<Out (*)(const Job&, In, SleefValues&)> {
  template <auto F>
  static void run(const std::byte* record, int32_t index, const uint64_t* in, uint64_t* out,
                  SleefValues& sleef) {
    out[0] = bits_from(F(job_of<Job>(record), input_of<In>(in, index), sleef));
  }
};

// The ElementSteps of reference F.
template <auto F>
constexpr ElementSteps steps_of = &Form<decltype(F)>::template run<F>;

}  // namespace swath::accuracy::forms
