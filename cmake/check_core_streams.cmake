# Checks that the core (the emulated PC, the console, the scenes, the DOS program's frame,
# the manager, the app and the adapters the page links) includes no stream library, locale
# or std::format: the page carries the core, and they are a third of its size. The native
# program's own files (the command line with CLI11, the terminal, the audio device, the
# recordings) may use them.
# Run as: cmake -DSOURCE_DIR=<top> -P check_core_streams.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/layer_rules.cmake)

set(native_files app/options.cpp)
set(native_folders app/native host/terminal host/audio host/recording)
set(pattern "^[ \t]*#[ \t]*include[ \t]*<(iostream|istream|ostream|sstream|fstream|streambuf|iomanip|locale|format|syncstream|spanstream|strstream)>")

kavron_layer_files(files)

set(wrong)
set(checked 0)
foreach(file IN LISTS files)
  if(file IN_LIST native_files)
    continue()
  endif()
  set(native OFF)
  foreach(folder IN LISTS native_folders)
    if(file MATCHES "^${folder}/")
      set(native ON)
    endif()
  endforeach()
  if(native)
    continue()
  endif()
  math(EXPR checked "${checked} + 1")
  file(STRINGS ${SOURCE_DIR}/${file} lines REGEX "#[ \t]*include")
  foreach(line IN LISTS lines)
    if(line MATCHES "${pattern}")
      list(APPEND wrong "${file}: <${CMAKE_MATCH_1}>")
    endif()
  endforeach()
endforeach()

if(wrong)
  list(JOIN wrong "\n  " listed)
  message(FATAL_ERROR "The core includes a stream library, locale or std::format (say() writes a descriptor; "
                      "std::to_chars and strings make text):\n  ${listed}")
endif()
message(STATUS "${checked} files of the core: no stream library, locale or std::format")
