# A fuzz build: the engine, the command's code and the harnesses, compiled by clang++ with
# libFuzzer, AddressSanitizer and UBSan. The kernel libraries are not built here (they need
# GCC's indirect functions and are never sanitized); the kernel fuzzer loads those of a g++
# build from SWATH_FUZZ_LIBRARY_DIR.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "SWATH_FUZZ needs clang++ (-DCMAKE_CXX_COMPILER=clang++)")
endif()
set(SWATH_FUZZ_LIBRARY_DIR "" CACHE PATH "The g++ build whose libswath*.so the kernel fuzzer loads")
if(NOT IS_DIRECTORY "${SWATH_FUZZ_LIBRARY_DIR}")
  message(FATAL_ERROR "SWATH_FUZZ_LIBRARY_DIR must name a g++ build directory")
endif()

add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                    -fno-omit-frame-pointer -g)
add_link_options(-fsanitize=address,undefined)
find_library(SLEEF_LIBRARY sleef REQUIRED)
find_path(SLEEF_INCLUDE_DIR sleef.h REQUIRED)
include(cmake/layers.cmake)
add_subdirectory(engine)
add_subdirectory(accuracy)  # the accuracy judges the command's verify links
add_subdirectory(tools)
add_subdirectory(fuzz)
