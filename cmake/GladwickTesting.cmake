# gladwick_add_test(NAME <name> SOURCES <files...> LIBS <targets...>
#                   [GUI] [XSERVER] [TIMEOUT <s>] [LABELS <labels...>])
#
# One Qt Test executable per test file, run by ctest. Every test runs with a
# HOME, XDG folders and runtime folder of its own below the build tree, so no
# test touches the real user's files. GUI tests use the offscreen platform;
# XSERVER tests run inside a private Xvfb session with a window manager.
#
# Names: test_NAME.cpp holds class TestName, xtest_NAME.cpp class XTestName;
# helpers shared by every test folder are in tests/support, namespace
# testsupport; a folder's fixture header NAMEfixture.h has namespace
# NAMEfixture. Tests reach widgets by objectName.
set(GLADWICK_TEST_SUPPORT_DIR "${CMAKE_SOURCE_DIR}/tests/support")

function(gladwick_add_test)
  cmake_parse_arguments(T "GUI;XSERVER" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE gladwick::options gladwick::test_support Qt6::Test ${T_LIBS})
  target_compile_definitions(${T_NAME} PRIVATE
    GLADWICK_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    GLADWICK_STAGE_DIR="${GLADWICK_STAGE_DIR}"
    GLADWICK_TEST_SUPPORT_DIR="${GLADWICK_TEST_SUPPORT_DIR}"
    GLADWICK_BUILD_DIR="${CMAKE_BINARY_DIR}")
  add_dependencies(${T_NAME} gladwick_stage_data)

  set(home "${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}.home")
  if(T_XSERVER)
    add_test(NAME ${T_NAME}
      COMMAND "${GLADWICK_TEST_SUPPORT_DIR}/run-test.sh" "${home}" --xserver $<TARGET_FILE:${T_NAME}>)
  else()
    add_test(NAME ${T_NAME}
      COMMAND "${GLADWICK_TEST_SUPPORT_DIR}/run-test.sh" "${home}" $<TARGET_FILE:${T_NAME}>)
  endif()

  set(env
    "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:halt_on_error=1:detect_stack_use_after_return=0"
    "LSAN_OPTIONS=suppressions=${GLADWICK_TEST_SUPPORT_DIR}/lsan.supp:print_suppressions=0"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
    "SDL_AUDIODRIVER=dummy"
    "http_proxy=" "https_proxy=" "HTTP_PROXY=" "HTTPS_PROXY=" "all_proxy=" "ALL_PROXY=" "no_proxy=*")
  if(T_GUI AND NOT T_XSERVER)
    list(APPEND env "QT_QPA_PLATFORM=offscreen")
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES
    ENVIRONMENT "${env}" TIMEOUT ${T_TIMEOUT} LABELS "${T_LABELS}")
  if(T_XSERVER)
    # Real-window tests run one at a time, with nothing else beside them.
    set_tests_properties(${T_NAME} PROPERTIES RUN_SERIAL TRUE)
  endif()
endfunction()
include(${CMAKE_CURRENT_LIST_DIR}/GladwickTestFolder.cmake)
