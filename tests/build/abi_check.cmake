# Compares the exported interface of the libraries with the baseline in abi-baseline/ (abidiff, from
# Debian's abigail-tools): the kernel library's and the engine's exported symbols, and the
# layout of every type of abi.h and engine.h (through libswath-abi-types.so and
# libswath-engine-types.so, which each export one function that reaches them all). Any
# difference fails. With -DUPDATE=ON it writes the baseline instead.
#
#   cmake -DABIDW=<abidw> -DABIDIFF=<abidiff> -DBASELINE=<abi dir> -DUPDATE=OFF
#         -P abi_check.cmake <library>...
set(libraries "")
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE ${last})
  if(CMAKE_ARGV${i} MATCHES "\\.so(\\.[0-9.]+)?$")
    list(APPEND libraries "${CMAKE_ARGV${i}}")
  endif()
endforeach()

set(problems "")
foreach(library ${libraries})
  get_filename_component(name ${library} NAME_WE)
  set(baseline ${BASELINE}/${name}.abi)
  if(UPDATE)
    execute_process(COMMAND ${ABIDW} --no-corpus-path --no-comp-dir-path --no-show-locs
                            --out-file ${baseline}
                            ${library} RESULT_VARIABLE status ERROR_VARIABLE error)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "abidw ${library} failed: ${error}")
    endif()
    message(STATUS "wrote ${baseline}")
    continue()
  endif()
  if(NOT EXISTS ${baseline})
    string(APPEND problems "\n${name}: no baseline ${baseline}")
    continue()
  endif()
  execute_process(COMMAND ${ABIDIFF} --no-show-locs ${baseline} ${library}
                  RESULT_VARIABLE status OUTPUT_VARIABLE report ERROR_VARIABLE report)
  if(NOT status EQUAL 0)
    string(APPEND problems "\n${name} differs from ${baseline} (abidiff status ${status}):\n${report}")
  endif()
endforeach()
if(problems)
  message(FATAL_ERROR "The exported interface changed.${problems}\n"
                      "If the change is meant, raise the version in CMakeLists.txt and update the "
                      "baseline: cmake --build <build> --target swath-abi-baseline")
endif()
