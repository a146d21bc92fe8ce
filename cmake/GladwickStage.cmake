# Places a program in the staged installation folder, e.g.
#   gladwick_stage_program(Gladwick "")  or  gladwick_stage_program(Reminder "data")
function(gladwick_stage_program target subdir)
  set_target_properties(${target} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY "${GLADWICK_STAGE_DIR}/${subdir}")
  add_dependencies(${target} gladwick_stage_data)
endfunction()

# The shipped data folder is copied whole into stage/data on every build.
add_custom_target(gladwick_stage_data ALL
  COMMAND ${CMAKE_COMMAND} -E copy_directory
          "${CMAKE_SOURCE_DIR}/data" "${GLADWICK_STAGE_DIR}/data"
  COMMENT "Staging the data folder")
