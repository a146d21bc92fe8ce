# cmake -DSTAGED=<localversion.txt> -DVERSION=<project version> -P checker_version.cmake
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/GladwickVersion.cmake")

foreach(case "1.3=130" "1.22=122" "1.2=120" "1.3.1=130" "1.05=105" "2.0=200" "0.9=90" "10.99=1099")
  string(REPLACE "=" ";" pair "${case}")
  list(GET pair 0 version)
  list(GET pair 1 expected)
  gladwick_checker_version(number "${version}")
  if(NOT number STREQUAL expected)
    message(FATAL_ERROR "${version} gave ${number}, not ${expected}")
  endif()
endforeach()

# The staged file carries the number of the project's version on its second line.
# Read as hex: the line ends are part of what is checked.
file(READ "${STAGED}" hex HEX)
# "Gladwick" CR LF, ASCII digits, CR LF
if(NOT hex MATCHES "^476c61647769636b0d0a((3[0-9])+)0d0a")
  message(FATAL_ERROR "${STAGED} does not start with Gladwick and a number on lines ending in CR LF")
endif()
string(REGEX REPLACE "3([0-9])" "\\1" staged "${CMAKE_MATCH_1}")
gladwick_checker_version(number "${VERSION}")
if(NOT staged STREQUAL number)
  message(FATAL_ERROR "localversion.txt says ${staged}, the version ${VERSION} is ${number}")
endif()
message(STATUS "checker version ${VERSION} = ${staged}")
