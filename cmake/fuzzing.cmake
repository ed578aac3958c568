# VENTREL_FUZZ=ON builds one libFuzzer program, fuzz_<name>, for every fuzz/<name>_fuzz.cpp, with the
# whole code base instrumented for coverage and built with AddressSanitizer and
# UndefinedBehaviorSanitizer. It needs clang (scripts/fuzz.sh installs clang 14, configures such a
# build and runs the programs); the program, tools and tests are not built in it. The normal build
# replays each program's seed corpus (fuzz/corpus/<name>/) as an ordinary test instead.
option(VENTREL_FUZZ "Build the libFuzzer programs of fuzz/ (needs clang)" OFF)
if(VENTREL_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "VENTREL_FUZZ needs clang; scripts/fuzz.sh configures the fuzzing build with clang++-14")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=address,undefined)
endif()

function(ventrel_fuzzers dir)
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${dir}/*_fuzz.cpp")
  foreach(source ${sources})
    get_filename_component(stem "${source}" NAME_WE)
    string(REGEX REPLACE "_fuzz$" "" name "${stem}")
    add_executable(fuzz_${name} "${source}" "${CMAKE_SOURCE_DIR}/${dir}/fuzz_support.cpp")
    target_include_directories(fuzz_${name} PRIVATE ${CMAKE_SOURCE_DIR})
    target_compile_definitions(fuzz_${name} PRIVATE VENTREL_LIBFUZZER)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(fuzz_${name} PRIVATE ventrel_core)
  endforeach()
endfunction()
