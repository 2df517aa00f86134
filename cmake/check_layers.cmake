# Checks that every include of the project's own headers goes one way down the layers:
#   frame -> demos -> console -> pc, with the host adapters beside them.
# The core (pc, console, demos, frame) never reaches the terminal, the audio device or the
# web page (web/ wires the page as frame/native wires the terminal); recordings (libpng);
# pc, console and demos reach no host adapter at all.
# Run as: cmake -DSOURCE_DIR=<top> -P check_layers.cmake

# What each folder may include, besides itself (first match wins, most specific first).
set(layers web frame/native frame host/web host/terminal host/audio host/recording host/font host/headless
    host/drive host/sound host/system demos console pc)
set(allowed_web           frame demos console pc host/system host/sound host/headless host/drive host/font
                          host/web)
set(allowed_frame/native  frame demos console pc host/system host/sound host/headless host/drive host/font
                          host/audio host/terminal host/recording)
set(allowed_frame         demos console pc host/system host/sound host/headless host/drive host/font)
set(allowed_host/web      pc host/font host/sound)
set(allowed_host/terminal pc host/system)
set(allowed_host/audio    pc host/sound)
set(allowed_host/recording pc host/font host/system)
set(allowed_host/font     pc)
set(allowed_host/headless pc host/sound host/system)
set(allowed_host/drive    pc)
set(allowed_host/sound    pc)
set(allowed_host/system   pc)
set(allowed_demos         console pc)
set(allowed_console       pc)
set(allowed_pc)

# The layer a path (relative to the top) is in, or "" when it is in none.
function(layer_of path result)
  foreach(layer IN LISTS layers)
    string(LENGTH "${layer}/" length)
    string(SUBSTRING "${path}" 0 ${length} start)
    if(start STREQUAL "${layer}/")
      set(${result} ${layer} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${result} "" PARENT_SCOPE)
endfunction()

set(wrong)
set(checked 0)
foreach(layer IN LISTS layers)
  file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${layer}/*.cpp ${SOURCE_DIR}/${layer}/*.hpp)
  foreach(file IN LISTS files)
    layer_of(${file} own)
    if(NOT own STREQUAL layer)
      continue()  # a deeper folder with rules of its own
    endif()
    math(EXPR checked "${checked} + 1")
    file(STRINGS ${SOURCE_DIR}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" header "${line}")
      layer_of(${header} target)
      if(header MATCHES "^(tests|fuzz)/")
        list(APPEND wrong "${file} (${own}) includes ${header} (tests)")
        continue()
      endif()
      if(target STREQUAL "" OR target STREQUAL own)
        continue()
      endif()
      list(FIND allowed_${own} ${target} found)
      if(found EQUAL -1)
        list(APPEND wrong "${file} (${own}) includes ${header} (${target})")
      endif()
    endforeach()
  endforeach()
endforeach()

if(wrong)
  list(JOIN wrong "\n  " text)
  message(FATAL_ERROR "includes against the layers:\n  ${text}")
endif()
message(STATUS "layers: ${checked} files, every include goes one way")
