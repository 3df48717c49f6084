# cmake -DSHARED=... -DSTATIC=... -DDEF=... -DNM=... -P check_export_list.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/DefFile.cmake)
symdec64_read_def_names(${DEF} def_names)

# Names defined with external linkage in the library's objects.
execute_process(COMMAND ${NM} --defined-only --extern-only ${STATIC}
                OUTPUT_VARIABLE static_out COMMAND_ERROR_IS_FATAL ANY)
# Names the shared library exports.
execute_process(COMMAND ${NM} -D --defined-only ${SHARED}
                OUTPUT_VARIABLE shared_out COMMAND_ERROR_IS_FATAL ANY)

function(symbol_names text out_var)
  string(REGEX MATCHALL "[0-9a-fA-F]+ [TtWiDdBbRrVv] [^\n]+" entries "${text}")
  set(names "")
  foreach(entry IN LISTS entries)
    string(REGEX REPLACE "^[0-9a-fA-F]+ [A-Za-z] " "" name "${entry}")
    list(APPEND names ${name})
  endforeach()
  set(${out_var} ${names} PARENT_SCOPE)
endfunction()
symbol_names("${static_out}" defined)
symbol_names("${shared_out}" exported)

set(expected "")
foreach(name IN LISTS def_names)
  if(name IN_LIST defined OR name IN_LIST exported)
    list(APPEND expected ${name})
  endif()
endforeach()
list(SORT expected)
list(REMOVE_DUPLICATES exported)
list(SORT exported)
if(NOT "${expected}" STREQUAL "${exported}")
  message(FATAL_ERROR "export list differs from symdec64.def\n  expected: ${expected}\n  exported: ${exported}")
endif()
list(LENGTH exported count)
message(STATUS "${count} exported names, all in symdec64.def")
