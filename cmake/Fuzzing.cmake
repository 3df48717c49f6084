# symdec64_add_fuzzer(<name> <source> [SEEDS <dir>])
# Builds a libFuzzer target when SYMDEC64_FUZZ is on (clang only) and records
# it, with its seed directory, in fuzzers.txt of the build tree so that
# scripts/run-fuzzers.sh can run every target.
if(SYMDEC64_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "SYMDEC64_FUZZ needs clang")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
  file(WRITE ${CMAKE_BINARY_DIR}/fuzzers.txt "")
endif()

function(symdec64_add_fuzzer name source)
  if(NOT SYMDEC64_FUZZ)
    return()
  endif()
  cmake_parse_arguments(FUZZ "" "SEEDS" "" ${ARGN})
  add_executable(${name} ${source})
  target_link_libraries(${name} PRIVATE symdec64_static)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  file(APPEND ${CMAKE_BINARY_DIR}/fuzzers.txt "${name} ${FUZZ_SEEDS}\n")
endfunction()
