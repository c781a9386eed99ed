# Fails when the scalar lane layer calls a SLEEF function that the verifier's steps unit does not
# wrap: the verifier would then neither see where a result rests on it nor replace it with the
# correctly rounded value when it judges the steps class.
#
#   cmake -DLANES=kernels/simd/scalar.h -DSTEPS=tools/verify/kernel_steps.cpp -P <this file>
file(READ ${LANES} lanes)
file(READ ${STEPS} steps)
string(REGEX MATCHALL "Sleef_[a-z0-9_]+" called "${lanes}")
list(REMOVE_DUPLICATES called)
set(missing "")
foreach(fn ${called})
  string(FIND "${steps}" "SWATH_NUDGED(${fn}," at)
  if(at EQUAL -1)
    list(APPEND missing ${fn})
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "tools/verify/kernel_steps.cpp does not wrap: ${missing}")
endif()
