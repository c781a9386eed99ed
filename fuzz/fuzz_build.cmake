# A fuzz build: the engine, the command's code and the harnesses, compiled by clang++ with
# libFuzzer, AddressSanitizer and UBSan, and a copy of the kernel libraries (libswath.so and its
# scalar and AVX2 variants) whose kernels carry libFuzzer's coverage instrumentation, so that
# the kernel fuzzer is guided through their branches. The libraries are not sanitized: they
# stay as close as they can to the real ones.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "SWATH_FUZZ needs clang++ (-DCMAKE_CXX_COMPILER=clang++)")
endif()
set(SWATH_FUZZ_LIBRARY_DIR "${CMAKE_BINARY_DIR}" CACHE PATH
    "The directory whose libswath*.so the fuzzers load (the fuzz build's instrumented copies)")

include(cmake/dependencies.cmake)
include(cmake/layers.cmake)
set(SWATH_LIBRARY_COVERAGE -fsanitize=fuzzer-no-link)
include(cmake/library.cmake)

add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                    -fno-omit-frame-pointer -g)
add_link_options(-fsanitize=address,undefined)
add_subdirectory(engine)
add_subdirectory(accuracy)  # the accuracy judges the command's verify links
add_subdirectory(tools)
add_subdirectory(fuzz)

include(cmake/warnings.cmake)
swath_warnings(${PROJECT_SOURCE_DIR})
