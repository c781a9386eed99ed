# The libraries Swath calls, found once as imported targets: Sleef::sleef (the yardsticks, the
# references' first estimates, and the kernel library while it still calls it), and, where the
# accuracy judges are built, MPFR::mpfr and GMP::gmp (correctly rounded references).
function(swath_import_library target library header)
  string(MAKE_C_IDENTIFIER ${target} id)
  find_library(SWATH_${id}_LIBRARY ${library} REQUIRED)
  find_path(SWATH_${id}_INCLUDE_DIR ${header} REQUIRED)
  add_library(${target} UNKNOWN IMPORTED)
  set_target_properties(${target} PROPERTIES IMPORTED_LOCATION ${SWATH_${id}_LIBRARY}
                                             INTERFACE_INCLUDE_DIRECTORIES ${SWATH_${id}_INCLUDE_DIR})
endfunction()

swath_import_library(Sleef::sleef sleef sleef.h)
if(SWATH_BUILD_TOOLS OR SWATH_BUILD_TESTS OR SWATH_FUZZ)
  swath_import_library(GMP::gmp gmp gmp.h)
  swath_import_library(MPFR::mpfr mpfr mpfr.h)
  set_property(TARGET MPFR::mpfr APPEND PROPERTY INTERFACE_LINK_LIBRARIES GMP::gmp)
endif()
