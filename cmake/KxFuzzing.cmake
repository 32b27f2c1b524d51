# Fuzz targets. Each target is one LLVMFuzzerTestOneInput over plain C++ code, with a seed
# corpus in the repository beside it (past findings included).
#  - Every build replays the corpus through a small driver, as a ctest case: natively with
#    the sanitizers, and in the 32-bit Windows build under Wine, where the code ships.
#  - A clang build with KX_FUZZ (the "fuzz" preset, `make fuzz`) also makes libFuzzer
#    programs; tools/run-fuzzers.sh runs them for as long as asked.
option(KX_FUZZ "Build libFuzzer programs (clang) and instrument every library for them" OFF)
if(KX_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "KX_FUZZ needs clang (the fuzz preset selects it)")
  endif()
  # Coverage feedback from the code under test, not only from the targets themselves.
  add_compile_options(-fsanitize=fuzzer-no-link)
  set(KX_FUZZ_LIST "${CMAKE_BINARY_DIR}/fuzzers.txt")
  file(WRITE "${KX_FUZZ_LIST}.in" "")
endif()
set(KX_FUZZ_SUPPORT_DIR "${CMAKE_CURRENT_LIST_DIR}/../tools/fuzz")
set(KX_FUZZ_REPLAY_DRIVER "${KX_FUZZ_SUPPORT_DIR}/replay_driver.cpp")

# kx_add_fuzz_target(<name> SOURCES ... LIBS ... CORPUS <dir>)
function(kx_add_fuzz_target name)
  cmake_parse_arguments(ARG "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  add_executable(${name}_replay ${ARG_SOURCES} ${KX_FUZZ_REPLAY_DRIVER})
  target_link_libraries(${name}_replay PRIVATE ${ARG_LIBS})
  target_include_directories(${name}_replay PRIVATE ${KX_FUZZ_SUPPORT_DIR})
  add_test(NAME fuzz.${name}.corpus COMMAND ${name}_replay ${ARG_CORPUS})
  set_tests_properties(fuzz.${name}.corpus PROPERTIES TIMEOUT 120)
  if(WIN32)
    return()
  endif()
  if(KX_FUZZ)
    add_executable(${name}_fuzzer ${ARG_SOURCES})
    target_compile_options(${name}_fuzzer PRIVATE -fsanitize=fuzzer)
    target_link_options(${name}_fuzzer PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name}_fuzzer PRIVATE ${ARG_LIBS})
    target_include_directories(${name}_fuzzer PRIVATE ${KX_FUZZ_SUPPORT_DIR})
    set_property(GLOBAL APPEND PROPERTY KX_FUZZERS ${name})
    file(APPEND "${KX_FUZZ_LIST}.in" "${name} $<TARGET_FILE:${name}_fuzzer> ${ARG_CORPUS}\n")
  endif()
endfunction()

# The list tools/run-fuzzers.sh reads: one "name program corpus" line a fuzzer.
function(kx_finish_fuzzers)
  if(KX_FUZZ)
    file(GENERATE OUTPUT "${KX_FUZZ_LIST}" INPUT "${KX_FUZZ_LIST}.in")
    get_property(fuzzers GLOBAL PROPERTY KX_FUZZERS)
    set(programs)
    foreach(f IN LISTS fuzzers)
      list(APPEND programs ${f}_fuzzer)
    endforeach()
    add_custom_target(fuzzers DEPENDS ${programs})
  endif()
endfunction()
