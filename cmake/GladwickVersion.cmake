# The checker compares versions as one number, the version in hundredths:
# major × 100 + the minor as two decimal places, so 1.3 (1.30) is 130, 1.22 is
# 122 and 1.2 is 120, which orders them as the releases came. A patch level
# does not count (1.3.1 is 130).
function(gladwick_checker_version out version)
  if(NOT version MATCHES "^([0-9]+)\\.([0-9][0-9]?)(\\.[0-9]+)*$")
    message(FATAL_ERROR "version \"${version}\" is not major.minor[.patch] with a minor of one or two digits")
  endif()
  set(major "${CMAKE_MATCH_1}")
  set(minor "${CMAKE_MATCH_2}")
  string(LENGTH "${minor}" digits)
  if(digits EQUAL 1)
    string(APPEND minor "0")
  endif()
  math(EXPR number "${major} * 100 + ${minor}")
  set(${out} "${number}" PARENT_SCOPE)
endfunction()
