# The Radicale harness, the scripted (broken or hostile) servers and the sync
# profile, shared by the sync tests and the sync benchmark (which may be built
# without the tests).
if(NOT TARGET gladwick_sync_test_support)
  find_program(RADICALE_PROGRAM radicale PATHS /usr/bin NO_DEFAULT_PATH)
  find_program(RADICALE_PROGRAM radicale)
  find_program(XANDIKOS_PROGRAM xandikos PATHS /usr/bin NO_DEFAULT_PATH)
  find_program(XANDIKOS_PROGRAM xandikos)
  find_program(PYTHON3_PROGRAM python3 REQUIRED)
  add_library(gladwick_sync_test_support STATIC
    "${CMAKE_CURRENT_LIST_DIR}/radicaleserver.cpp" "${CMAKE_CURRENT_LIST_DIR}/scriptserver.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/syncprofile.cpp")
  target_include_directories(gladwick_sync_test_support PUBLIC "${CMAKE_CURRENT_LIST_DIR}")
  target_link_libraries(gladwick_sync_test_support PUBLIC gladwick::options gladwick::sync Qt6::Core Qt6::Network)
  target_compile_definitions(gladwick_sync_test_support PRIVATE RADICALE_PROGRAM="${RADICALE_PROGRAM}"
    XANDIKOS_PROGRAM="${XANDIKOS_PROGRAM}"
    PYTHON3_PROGRAM="${PYTHON3_PROGRAM}" SCRIPT_SERVERS_DIR="${CMAKE_CURRENT_LIST_DIR}/servers")
endif()
