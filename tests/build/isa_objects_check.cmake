# Fails when an instruction-set object defines a weak or unique symbol or holds a COMDAT group.
# The linker keeps one copy of such a symbol for the whole library, and the copy it keeps may
# come from another instruction set's object: an AVX-512 copy of an inline function would then
# run on the baseline path.
#
#   cmake -DNM=<nm> -DREADELF=<readelf> -P isa_objects_check.cmake <object>...
set(problems "")
math(EXPR last "${CMAKE_ARGC} - 1")
set(objects "")
foreach(i RANGE ${last})
  if(CMAKE_ARGV${i} MATCHES "\\.o$")
    list(APPEND objects "${CMAKE_ARGV${i}}")
  endif()
endforeach()
if(NOT objects)
  message(FATAL_ERROR "isa_objects_check: no object files given")
endif()

foreach(object ${objects})
  execute_process(COMMAND ${NM} --defined-only ${object} OUTPUT_VARIABLE symbols
                  RESULT_VARIABLE nmStatus)
  execute_process(COMMAND ${READELF} -W -S ${object} OUTPUT_VARIABLE sections
                  RESULT_VARIABLE readelfStatus)
  if(NOT nmStatus EQUAL 0 OR NOT readelfStatus EQUAL 0)
    message(FATAL_ERROR "isa_objects_check: cannot read ${object}")
  endif()
  string(REGEX MATCHALL "[^\n]* [WVu] [^\n]*" weak "${symbols}")
  foreach(line ${weak})
    string(APPEND problems "\n  ${object}: weak or unique symbol: ${line}")
  endforeach()
  string(REGEX MATCHALL "[^\n]* GROUP [^\n]*" groups "${sections}")
  foreach(line ${groups})
    string(APPEND problems "\n  ${object}: COMDAT group: ${line}")
  endforeach()
endforeach()

if(problems)
  message(FATAL_ERROR "instruction-set objects must define only strong, local-to-the-set symbols:${problems}")
endif()
list(LENGTH objects count)
message(STATUS "${count} instruction-set objects: no weak symbols, no COMDAT groups")
