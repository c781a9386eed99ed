# Who may include whom, enforced by the build. A layer's targets do not get the source tree as an
# include directory: they get build/layers/<layer>/, a directory of links to what that layer may
# include, and include/ (the ground everyone sees). An include of anything else fails to
# compile ("No such file or directory"), whatever the spelling of the path.
#
#   kernels    kernels/, the function list (lists/) and the host-service header its ops call
#   host       host/: the host-function table, initialization exports and the abort wrapper
#   loop       loop/ (the range loop, checked ranges, the kernel entry), host/ and what kernels/ sees
#   library    dispatch/ and what loop/ sees: the whole of libswath.so
#   accuracy   accuracy/ and the function list; nothing of kernels/, host/, loop/ or dispatch/
# The engine sees include/ and its own engine/ only; the Python module (python/) sees include/ and
# engine/include/ (through swath-engine); the command (tools/), the benchmarks and the
# black-box tests see include/, engine/include/ and the accuracy layer (through swath-accuracy's
# include directories, or SWATH_LAYER_accuracy for header-only use); the white-box tests see the
# loop layer. Nothing sees tests/ but the tests.
function(swath_layer layer)
  cmake_parse_arguments(ARG "" "" "DIRS;FILES" ${ARGN})
  set(view ${CMAKE_BINARY_DIR}/layers/${layer})
  # Links only: a directory link is removed, never followed.
  file(REMOVE_RECURSE ${view})
  file(MAKE_DIRECTORY ${view})
  foreach(dir ${ARG_DIRS})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${dir} ${view}/${dir} SYMBOLIC)
  endforeach()
  foreach(path ${ARG_FILES})
    get_filename_component(dir ${path} DIRECTORY)
    file(MAKE_DIRECTORY ${view}/${dir})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${path} ${view}/${path} SYMBOLIC)
  endforeach()
  set(SWATH_LAYER_${layer} ${view} PARENT_SCOPE)
endfunction()

swath_layer(kernels DIRS kernels lists FILES host/host_function_table.h)
swath_layer(host DIRS host)
swath_layer(loop DIRS loop host kernels lists)
swath_layer(library DIRS dispatch loop host kernels lists)
swath_layer(accuracy DIRS accuracy lists)

# The header-only layers have no source of their own that includes all their headers, so one unit
# each, made here from every header of the layer's directory, compiles them with only their
# layer's directories: a wrong include in kernels/ or in the loop headers fails here even
# where the library's units would see the file. The lane layers come first: the ops are written
# over them.
function(swath_layer_check layer)
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}
       ${PROJECT_SOURCE_DIR}/${layer}/*.h)
  list(SORT headers)
  set(lanes "")
  set(others "")
  # The lane layers of the target's instruction sets only, compiled with the widest one's flags.
  if(SWATH_TARGET_AARCH64)
    set(foreign "^kernels/simd/avx")
    set(flags "")
  else()
    set(foreign "^kernels/simd/neon")
    set(flags ${SWATH_AVX512_FLAGS})
  endif()
  foreach(header ${headers})
    if(header MATCHES "${foreign}")
      continue()
    elseif(header MATCHES "^kernels/simd/")
      string(APPEND lanes "#include \"${header}\"\n")
    else()
      string(APPEND others "#include \"${header}\"\n")
    endif()
  endforeach()
  # Outside every layer's directory, so that no include is found beside it.
  set(unit ${CMAKE_BINARY_DIR}/layer-checks/${layer}.cpp)
  file(CONFIGURE OUTPUT ${unit} CONTENT "// Made by cmake/layers.cmake; never linked.\n${lanes}${others}")
  add_library(swath-layer-check-${layer} OBJECT ${unit})
  if(TARGET swath-op-check)
    add_dependencies(swath-layer-check-${layer} swath-op-check)
  endif()
  target_include_directories(swath-layer-check-${layer}
                             PRIVATE ${SWATH_LAYER_${layer}} ${PROJECT_SOURCE_DIR}/include)
  target_compile_options(swath-layer-check-${layer} PRIVATE ${SWATH_LIBRARY_FLAGS} ${flags})
endfunction()
