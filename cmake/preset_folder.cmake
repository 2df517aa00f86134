# Prints the build folder of a configure preset, as CMakePresets.json gives it, so that
# scripts/setup names no folder the presets already name.
# Run as: cmake -DPRESET=<name> -P preset_folder.cmake

cmake_minimum_required(VERSION 3.25)
get_filename_component(source_dir "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
file(READ "${source_dir}/CMakePresets.json" presets)
string(JSON count LENGTH "${presets}" configurePresets)
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  string(JSON name GET "${presets}" configurePresets ${i} name)
  if(name STREQUAL "${PRESET}")
    string(JSON folder GET "${presets}" configurePresets ${i} binaryDir)
    string(REPLACE "\${sourceDir}" "${source_dir}" folder "${folder}")
    execute_process(COMMAND "${CMAKE_COMMAND}" -E echo "${folder}")
    return()
  endif()
endforeach()
message(FATAL_ERROR "CMakePresets.json has no configure preset '${PRESET}'")
