# Places a program in the staged installation folder, e.g.
#   gladwick_stage_program(Gladwick "")  or  gladwick_stage_program(Reminder "data")
function(gladwick_stage_program target subdir)
  set_target_properties(${target} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY "${GLADWICK_STAGE_DIR}/${subdir}")
  add_dependencies(${target} gladwick_stage_data)
endfunction()

# The shipped data folder is copied whole into stage/data on every build, the
# user guide (docs/help, one folder per language file, and the screenshots)
# into stage/help.
add_custom_target(gladwick_stage_data ALL
  COMMAND ${CMAKE_COMMAND} -E copy_directory
          "${CMAKE_SOURCE_DIR}/data" "${GLADWICK_STAGE_DIR}/data"
  COMMAND ${CMAKE_COMMAND} -E copy_directory
          "${CMAKE_SOURCE_DIR}/docs/help" "${GLADWICK_STAGE_DIR}/help"
  COMMAND ${CMAKE_COMMAND} -E copy_directory
          "${CMAKE_SOURCE_DIR}/docs/screenshots" "${GLADWICK_STAGE_DIR}/help/pictures"
  COMMENT "Staging the data folder and the user guide")

# A program of Gladwick's kind: every .cpp of the folder but main.cpp in a
# static library the tests drive, main.cpp as the staged executable.
# The library is also gladwick::<folder>.
function(gladwick_add_program library executable subdir)
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  list(REMOVE_ITEM sources "${CMAKE_CURRENT_SOURCE_DIR}/main.cpp")
  get_filename_component(folder "${CMAKE_CURRENT_SOURCE_DIR}" NAME)
  add_library(${library} STATIC ${sources})
  add_library(gladwick::${folder} ALIAS ${library})
  gladwick_layer(${library} ${folder})
  target_link_libraries(${library} PUBLIC gladwick::desktop gladwick::core gladwick::options Qt6::Widgets)

  add_executable(${executable} main.cpp)
  target_link_libraries(${executable} PRIVATE ${library})
  # The loader looks every symbol of every library up in the order the program
  # names its libraries, and nearly all are Qt's or come after Qt: Qt goes
  # first, before the few that the archives name ahead of it.
  target_link_options(${executable} PRIVATE "LINKER:--push-state,--no-as-needed"
    "$<TARGET_LINKER_FILE:Qt6::Widgets>" "$<TARGET_LINKER_FILE:Qt6::Gui>"
    "$<TARGET_LINKER_FILE:Qt6::Core>" "LINKER:--pop-state")
  gladwick_stage_program(${executable} "${subdir}")
endfunction()

# A module of the folder's code in modules/ of the program folder, which the
# programs open on first use (desktop/programmodule.h); only its entry
# function is exported. It sees the folder as the folder's library does. A
# library whose code opens it depends on it, so that whatever runs a program
# (or its tests) finds it built.
function(gladwick_add_module target name source)
  add_library(${target} MODULE ${source})
  set_target_properties(${target} PROPERTIES
    PREFIX "" OUTPUT_NAME "${name}" LIBRARY_OUTPUT_DIRECTORY "${GLADWICK_STAGE_DIR}/modules"
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  get_filename_component(folder "${CMAKE_CURRENT_SOURCE_DIR}" NAME)
  target_include_directories(${target} PRIVATE "${GLADWICK_INCLUDE_ROOTS}/${folder}")
  target_link_libraries(${target} PRIVATE gladwick::options)
endfunction()
