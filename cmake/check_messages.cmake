# Checks that the program writes its lines to the error stream only through say() and
# complain() (app/messages.cpp), which escape them: a path or a value from outside never
# reaches the terminal raw. Any other write to std::cerr, std::clog, stderr or descriptor 2,
# or a stream named err, fails.
# Run as: cmake -DSOURCE_DIR=<top> -P check_messages.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/layer_rules.cmake)

set(allowed app/messages.cpp)
# Writes to the error stream, as the code spells them.
set(pattern "(std::cerr|std::clog|(^|[^_a-zA-Z0-9])err)[ \t]*<<|fprintf[ \t]*\\([ \t]*stderr|fputs[ \t]*\\([^;]*stderr|perror[ \t]*\\(|dprintf[ \t]*\\([ \t]*(2|STDERR_FILENO)[ \t]*,|write[ \t]*\\([ \t]*(2|STDERR_FILENO)[ \t]*,")

kavron_layer_files(files)

set(wrong)
list(LENGTH files checked)
foreach(file IN LISTS files)
  if(file IN_LIST allowed)
    continue()
  endif()
  file(STRINGS ${SOURCE_DIR}/${file} lines)
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    string(REGEX REPLACE "//.*$" "" code "${line}")
    if(code MATCHES "${pattern}")
      string(STRIP "${code}" shown)
      string(REPLACE ";" "" shown "${shown}")
      list(APPEND wrong "${file}:${number}: ${shown}")
    endif()
  endforeach()
endforeach()

if(wrong)
  list(JOIN wrong "\n  " listed)
  message(FATAL_ERROR "A line reaches the error stream without say() or complain() (app/messages.hpp):\n  ${listed}")
endif()
message(STATUS "${checked} files: every line to the error stream goes through say() or complain()")
