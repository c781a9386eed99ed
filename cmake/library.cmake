# libswath.so and its dispatch-capped test variants, built from the same sources.
#
# Every unit sees only the layers cmake/layers.cmake allows it.
#
# Each instruction set's loops live in their own object library compiled with that set's flags;
# the exports unit is compiled once per variant with SWATH_DISPATCH_CAP (x86-64: 0 scalar,
# 1 AVX2, 2 AVX-512; AArch64: 0 scalar, 1 NEON) and binds every entry to the widest path the CPU
# has, up to the cap. SWATH_ISAS lists the vector paths of the target, widest last.
#
# SWATH_LIBRARY_COVERAGE, when set before this file is included (the fuzz build sets it), is
# added to the objects of host/, loop/ and each instruction set, but not to the dispatch unit:
# its ifunc resolvers run while the library is being relocated, before any call out of it is
# bound. Such a copy imports the coverage hooks from the program that loads it.
set(SWATH_LIBRARY_FLAGS
    -O2 -ffp-contract=off -fno-math-errno -fno-exceptions -fno-rtti -fno-stack-protector
    $<$<CXX_COMPILER_ID:GNU>:-fno-tree-loop-distribute-patterns>
    -fno-plt -fvisibility=hidden -fvisibility-inlines-hidden -fno-semantic-interposition)
set(SWATH_AVX2_FLAGS -mavx2 -mfma)
# GCC 12's AVX-512 intrinsics start from _mm512_undefined_ps() (a variable initialised from
# itself) and trip -Wmaybe-uninitialized, and -Wuninitialized where a loop holds several vectors,
# inside its own headers. The same sources compile for AVX2 and the scalar path with both on.
set(SWATH_AVX512_FLAGS -mavx2 -mfma -mavx512f -mavx512dq -mavx512bw -mavx512vl
                       $<$<CXX_COMPILER_ID:GNU>:-Wno-maybe-uninitialized -Wno-uninitialized>)

# LAYER: the layer whose includes the units may use (library, unless given).
function(swath_library_objects target)
  cmake_parse_arguments(ARG "" "LAYER" "SOURCES;FLAGS" ${ARGN})
  if(NOT ARG_LAYER)
    set(ARG_LAYER library)
  endif()
  add_library(${target} OBJECT ${ARG_SOURCES})
  target_include_directories(${target} PRIVATE ${SWATH_LAYER_${ARG_LAYER}} ${PROJECT_SOURCE_DIR}/include)
  target_compile_options(${target} PRIVATE ${SWATH_LIBRARY_FLAGS} ${ARG_FLAGS}
                                           ${SWATH_LIBRARY_COVERAGE})
endfunction()

# The host binding (the function table, initialization exports, the abort wrapper) and the
# checked buffers' failure report. Also linked straight into the white-box tests, which see the
# loop layer.
swath_library_objects(swath-host-objects LAYER host
                      SOURCES ${PROJECT_SOURCE_DIR}/host/host_binding.cpp ${PROJECT_SOURCE_DIR}/host/abort_wrapper.cpp)
swath_library_objects(swath-loop-objects LAYER loop SOURCES ${PROJECT_SOURCE_DIR}/loop/failure_report.cpp)
add_library(swath-binding-objects INTERFACE)
target_sources(swath-binding-objects INTERFACE $<TARGET_OBJECTS:swath-host-objects>
                                               $<TARGET_OBJECTS:swath-loop-objects>)
target_include_directories(swath-binding-objects INTERFACE ${SWATH_LAYER_loop} ${PROJECT_SOURCE_DIR}/include)

# First: every row of the kernel table has its op, said once (kernels/op_check.h).
swath_library_objects(swath-op-check LAYER kernels SOURCES ${PROJECT_SOURCE_DIR}/kernels/op_check.cpp)

# The scalar unit's long chains run as pairs of pairs of pairs of one-lane values (kLongChains in
# kernels/simd/scalar.h), whose emulated multiply-adds and kernel bodies GCC's default growth
# limits leave partly out of line, the vectors then passed through memory (which ones moved with
# any change elsewhere in the unit: Sin and Cos 1.2 times as slow once their evaluation stayed
# out of line); with these limits every one on the element loops is inlined. The NEON unit, where
# every op runs on pairs, likewise: at GCC's default growth (40%) the pair operators of the long
# chains (a product, a sum, pair_of) were left out of line and called a dozen times a step, with
# their operands through the stack.
swath_library_objects(
  swath-scalar-objects SOURCES ${PROJECT_SOURCE_DIR}/dispatch/entries_scalar.cpp
  FLAGS -DSWATH_PAIRS_ALWAYS_INLINE $<$<CXX_COMPILER_ID:GNU>:--param=inline-unit-growth=100 --param=max-inline-insns-single=2000
        --param=large-function-growth=1000 --param=large-function-insns=30000
        --param=large-stack-frame-growth=10000>)
if(SWATH_TARGET_AARCH64)
  # Advanced SIMD is part of the AArch64 baseline: no flags.
  set(SWATH_ISAS neon)
  swath_library_objects(swath-neon-objects SOURCES ${PROJECT_SOURCE_DIR}/dispatch/entries_neon.cpp
                        FLAGS $<$<CXX_COMPILER_ID:GNU>:--param=inline-unit-growth=100>)
else()
  set(SWATH_ISAS avx2 avx512)
  swath_library_objects(swath-avx2-objects SOURCES ${PROJECT_SOURCE_DIR}/dispatch/entries_avx2.cpp
                        FLAGS ${SWATH_AVX2_FLAGS})
  swath_library_objects(swath-avx512-objects SOURCES ${PROJECT_SOURCE_DIR}/dispatch/entries_avx512.cpp
                        FLAGS ${SWATH_AVX512_FLAGS})
endif()

function(swath_add_variant target output_name cap)
  add_library(${target} SHARED ${PROJECT_SOURCE_DIR}/dispatch/kernel_exports.cpp $<TARGET_OBJECTS:swath-host-objects>
                               $<TARGET_OBJECTS:swath-loop-objects>
                               ${ARGN})
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${output_name})
  target_include_directories(${target} PRIVATE ${SWATH_LAYER_library} ${PROJECT_SOURCE_DIR}/include)
  target_compile_options(${target} PRIVATE ${SWATH_LIBRARY_FLAGS})
  target_compile_definitions(${target} PRIVATE SWATH_DISPATCH_CAP=${cap})
  # Linked by the C driver, so no libstdc++, and with a static libgcc: it imports nothing.
  set_target_properties(${target} PROPERTIES LINKER_LANGUAGE C)
  target_link_options(${target} PRIVATE -static-libgcc -Wl,--as-needed -Wl,-z,now
                      $<$<NOT:$<BOOL:${SWATH_LIBRARY_COVERAGE}>>:-Wl,-z,defs>)
endfunction()

# libswath.so takes every path; each capped variant every path up to its own.
set(SWATH_ISA_OBJECTS $<TARGET_OBJECTS:swath-scalar-objects>)
set(SWATH_VARIANTS swath-scalar)
swath_add_variant(swath-scalar swath-scalar 0 ${SWATH_ISA_OBJECTS})
set(cap 0)
foreach(isa ${SWATH_ISAS})
  math(EXPR cap "${cap} + 1")
  list(APPEND SWATH_ISA_OBJECTS $<TARGET_OBJECTS:swath-${isa}-objects>)
  list(LENGTH SWATH_ISAS count)
  if(cap LESS count)
    swath_add_variant(swath-${isa} swath-${isa} ${cap} ${SWATH_ISA_OBJECTS})
    list(APPEND SWATH_VARIANTS swath-${isa})
  endif()
endforeach()
swath_add_variant(swath swath ${cap} ${SWATH_ISA_OBJECTS})

foreach(isa scalar ${SWATH_ISAS})
  add_dependencies(swath-${isa}-objects swath-op-check)
endforeach()

swath_layer_check(kernels)
swath_layer_check(loop)
