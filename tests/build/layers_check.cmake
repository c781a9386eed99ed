# The layer rules of cmake/layers.cmake hold: no unit is compiled with the whole source tree as
# an include directory, and each layer's directories let it include what it may and refuse a
# sample of what it may not (each file preprocessed alone, so the refusal is the rule's doing).
#
#   cmake -DCXX=<compiler> -DSOURCE=<source dir> -DBUILD=<build dir> -P <this file>
file(READ ${BUILD}/compile_commands.json commands)
string(FIND "${commands}" "-I${SOURCE} " wholeTree)
if(NOT wholeTree EQUAL -1)
  message(FATAL_ERROR "a unit is compiled with -I${SOURCE}, which lets it include any layer")
endif()

# In a directory of its own, so that no include is found beside it.
set(probe ${BUILD}/layers-probe/probe.cpp)
function(expect layer outcome header)
  file(WRITE ${probe} "#include \"${header}\"\n")
  execute_process(COMMAND ${CXX} -std=c++20 -E -I${BUILD}/layers/${layer} -I${SOURCE}/include
                          ${probe} -o /dev/null
                  RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
  if(outcome STREQUAL "sees" AND NOT status EQUAL 0)
    message(FATAL_ERROR "the ${layer} layer cannot include ${header}")
  elseif(outcome STREQUAL "refuses" AND status EQUAL 0)
    message(FATAL_ERROR "the ${layer} layer can include ${header}")
  endif()
endfunction()

expect(kernels sees kernels/all_ops.h)
expect(kernels sees lists/math_functions.def)
expect(kernels sees host/host_function_table.h)
expect(kernels refuses loop/kernel_entry.h)
expect(kernels refuses dispatch/isa_entries.h)
expect(kernels refuses accuracy/reference.h)
expect(host sees host/host_function_table.h)
expect(host refuses loop/kernel_entry.h)
expect(host refuses kernels/op_shapes.h)
expect(loop sees loop/kernel_entry.h)
expect(loop refuses dispatch/isa_entries.h)
expect(library sees dispatch/isa_entries.h)
expect(library refuses accuracy/reference.h)
expect(accuracy sees accuracy/reference.h)
expect(accuracy refuses kernels/op_shapes.h)
expect(accuracy refuses host/host_function_table.h)
file(REMOVE_RECURSE ${BUILD}/layers-probe)
