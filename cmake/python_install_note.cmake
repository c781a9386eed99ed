# Run by cmake --install (and cpack) after the Python package is installed: says where it went
# and whether the interpreter it was built for finds it there without PYTHONPATH.
#   SWATH_PYTHON      the interpreter
#   SWATH_PYTHON_DIR  the package's directory, relative to the prefix
set(dir ${CMAKE_INSTALL_PREFIX}/${SWATH_PYTHON_DIR})
execute_process(COMMAND ${SWATH_PYTHON} -c "import sys; print('\\n'.join(sys.path))"
                OUTPUT_VARIABLE python_path ERROR_QUIET)
string(REPLACE "\n" ";" python_path "${python_path}")
set(found FALSE)
foreach(entry IN LISTS python_path)
  if(entry AND IS_DIRECTORY "${entry}" AND IS_DIRECTORY "${dir}")
    file(REAL_PATH "${entry}" entry)
    file(REAL_PATH "${dir}" real_dir)
    if(entry STREQUAL real_dir)
      set(found TRUE)
    endif()
  elseif(entry STREQUAL dir)
    set(found TRUE)
  endif()
endforeach()
if(found)
  message(STATUS "swath: the Python package is in ${dir}/swath, where ${SWATH_PYTHON} looks")
else()
  message(STATUS "swath: the Python package is in ${dir}/swath; ${SWATH_PYTHON} does not look "
                 "there: add ${dir} to PYTHONPATH")
endif()
