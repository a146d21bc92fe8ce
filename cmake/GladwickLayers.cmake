# Include roots that keep the layering: a library sees the folders of the
# libraries it links and nothing else of the source tree, so an include
# against the layering fails to compile. tests/rules/test_layering.cpp checks
# what an include root cannot stop ("../" includes, Qt in the Qt-free folders).
#
#   gladwick_layer(<target> <folder>)
#       <folder>/ of the sources becomes "<folder>/…" for <target> and for
#       everything that links it.
#   gladwick_layer_headers(<target> <header>...)
#       only the listed headers ("core/files.h", …), for <target> and what
#       links it.
set(GLADWICK_INCLUDE_ROOTS "${CMAKE_BINARY_DIR}/include-roots")

function(gladwick_layer target folder)
  set(root "${GLADWICK_INCLUDE_ROOTS}/${folder}")
  file(MAKE_DIRECTORY "${root}")
  if(NOT EXISTS "${root}/${folder}")
    file(CREATE_LINK "${CMAKE_SOURCE_DIR}/${folder}" "${root}/${folder}" SYMBOLIC)
  endif()
  target_include_directories(${target} PUBLIC "${root}")
endfunction()

function(gladwick_layer_headers target)
  set(root "${GLADWICK_INCLUDE_ROOTS}/${target}.headers")
  foreach(header ${ARGN})
    get_filename_component(dir "${root}/${header}" DIRECTORY)
    file(MAKE_DIRECTORY "${dir}")
    if(NOT EXISTS "${root}/${header}")
      file(CREATE_LINK "${CMAKE_SOURCE_DIR}/${header}" "${root}/${header}" SYMBOLIC)
    endif()
  endforeach()
  target_include_directories(${target} PUBLIC "${root}")
endfunction()
