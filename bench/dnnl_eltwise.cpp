// The oneDNN comparison: one engine and stream per process, one primitive per benchmark.
#include "dnnl_eltwise.h"

#include <omp.h>

#include <oneapi/dnnl/dnnl.hpp>

namespace swath::bench {
namespace {

dnnl::algorithm algorithm(DnnlOp op) {
  switch (op) {
    case DnnlOp::exp:
      return dnnl::algorithm::eltwise_exp;
    case DnnlOp::log:
      return dnnl::algorithm::eltwise_log;
    case DnnlOp::gelu_erf:
      return dnnl::algorithm::eltwise_gelu_erf;
    case DnnlOp::soft_relu:
      return dnnl::algorithm::eltwise_soft_relu;
    case DnnlOp::elu:
      return dnnl::algorithm::eltwise_elu;
    case DnnlOp::hardswish:
      return dnnl::algorithm::eltwise_hardswish;
  }
  return dnnl::algorithm::undef;
}

}  // namespace

// The descriptor, memory objects and primitive are built before the loop, so an iteration times
// only execution and the wait. A dnnl::error from any step marks the benchmark as skipped.
void time_dnnl(benchmark::State& state, DnnlOp op, const float* in, float* out, int64_t length,
               int threads) {
  try {
    // If construction throws, the static stays uninitialized and the next call tries again.
    static dnnl::engine engine(dnnl::engine::kind::cpu, 0);
    static dnnl::stream stream(engine);
    const dnnl::memory::desc md({length}, dnnl::memory::data_type::f32,
                                dnnl::memory::format_tag::a);
    // The memory objects wrap the caller's buffers without copying, so both must hold `length`
    // floats until the loop ends. The cast is needed because the handle is a non-const pointer.
    dnnl::memory src(md, engine, const_cast<float*>(in));
    dnnl::memory dst(md, engine, out);
    const dnnl::eltwise_forward::primitive_desc pd(
        dnnl::eltwise_forward::desc(dnnl::prop_kind::forward_inference, algorithm(op), md,
                                    op == DnnlOp::elu ? 1.0f : 0.0f, 0.0f),
        engine);
    const dnnl::eltwise_forward primitive(pd);
    // The setting outlasts this call, so every call sets its own count.
    omp_set_num_threads(threads);
    for (auto _ : state) {
      primitive.execute(stream, {{DNNL_ARG_SRC, src}, {DNNL_ARG_DST, dst}});
      // Execution may be asynchronous; without the wait an iteration could end before its work
      // does.
      stream.wait();
    }
  } catch (const dnnl::error& e) {
    state.SkipWithError(e.what());
  }
}

}  // namespace swath::bench
