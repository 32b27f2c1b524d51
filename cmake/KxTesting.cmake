# Test, benchmark and deliverable helpers shared by every component.
include(CTest)
include(GoogleTest)

# GoogleTest from Debian's source package, built with this build's own flags
# (sanitizers natively, MinGW's static runtime for Windows).
set(gtest_disable_pthreads ${WIN32} CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
set(KX_GTEST_SKIPS_HEADER "${CMAKE_CURRENT_LIST_DIR}/kx_gtest_skips.h")

# kx_add_gtest(<target> SOURCES ... [LIBS ...] [LABELS ...] [SERIAL] [ONE_PROCESS]
#              [EXCLUDE <gtest filter>])
# A GoogleTest program; each case becomes a ctest test. Windows builds run it under Wine.
# SERIAL: its cases share the display or the pointer and must not run beside other such tests.
# ONE_PROCESS: register the whole program as one test (one Wine process instead of one a case).
# EXCLUDE: cases left out of the discovered tests: they run as tests of their own, in the
#   environment a fixture makes for them.
# A case that skips fails (cmake/kx_gtest_skips.h), unless the machine lacks what it tests.
function(kx_add_gtest target)
  cmake_parse_arguments(ARG "SERIAL;ONE_PROCESS" "EXCLUDE" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest_main)
  target_compile_options(${target} PRIVATE -include "${KX_GTEST_SKIPS_HEADER}")
  if(WIN32)
    set_target_properties(${target} PROPERTIES WIN32_EXECUTABLE OFF)
  endif()
  set(props)
  if(ARG_LABELS)  # an empty LABELS would leave set_tests_properties without a value
    set(props LABELS "${ARG_LABELS}")
  endif()
  if(ARG_SERIAL)
    list(APPEND props RESOURCE_LOCK display)
  endif()
  if(ARG_ONE_PROCESS)
    add_test(NAME ${target} COMMAND ${target})
    if(props)
      set_tests_properties(${target} PROPERTIES ${props})
    endif()
  else()
    set(filter)
    if(ARG_EXCLUDE)
      set(filter TEST_FILTER "-${ARG_EXCLUDE}")
    endif()
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120 ${filter}
      PROPERTIES ${props})
  endif()
endfunction()

# kx_add_deliverable(<target> [DIR <subdir of the disc>] [SUFFIX .x32] [WITH_EXCEPTIONS])
# Places a deliverable in the disc folder, linked as a release ships it (kx_release_link),
# and has the import check cover it.
function(kx_add_deliverable target)
  cmake_parse_arguments(ARG "WITH_EXCEPTIONS" "DIR;SUFFIX" "" ${ARGN})
  set(dir "${KX_DISC_DIR}")
  if(ARG_DIR)
    set(dir "${KX_DISC_DIR}/${ARG_DIR}")
  endif()
  set_target_properties(${target} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY "${dir}"
    LIBRARY_OUTPUT_DIRECTORY "${dir}")
  if(ARG_SUFFIX)
    set_target_properties(${target} PROPERTIES PREFIX "" SUFFIX "${ARG_SUFFIX}")
  endif()
  if(ARG_WITH_EXCEPTIONS)
    kx_release_link(${target} WITH_EXCEPTIONS)
  else()
    kx_release_link(${target})
  endif()
  set_property(GLOBAL APPEND PROPERTY KX_DELIVERABLES ${target})
endfunction()

# kx_add_bench(<name> COMMAND ... ) : a benchmark, run only by `make bench`.
# It prints its figures, one a line.
function(kx_add_bench name)
  cmake_parse_arguments(ARG "" "" "COMMAND" ${ARGN})
  add_test(NAME bench.${name} COMMAND ${ARG_COMMAND})
  set_tests_properties(bench.${name} PROPERTIES LABELS bench RUN_SERIAL ON TIMEOUT 1200)
endfunction()

function(kx_finish_deliverables)
  get_property(targets GLOBAL PROPERTY KX_DELIVERABLES)
  if(WIN32 AND targets)
    set(files)
    foreach(t IN LISTS targets)
      list(APPEND files "$<TARGET_FILE:${t}>")
    endforeach()
    add_test(NAME deliverables.pe32_system_imports_only
      COMMAND "${KX_TOOLS_DIR}/check-pe-imports.sh" ${files})
    add_test(NAME deliverables.release_stripped
      COMMAND "${KX_TOOLS_DIR}/check-release-binaries.sh" ${files})
    # The launcher and KXCOMM take no SSE: the video Xtra alone asks for SSE2 (kx_video_math).
    add_test(NAME deliverables.launcher_and_kxcomm_plain_i686
      COMMAND "${KX_TOOLS_DIR}/check-plain-i686.sh" $<TARGET_FILE:Autorun> $<TARGET_FILE:KXCOMM>)
  endif()
  get_property(lean GLOBAL PROPERTY KX_LEAN_DELIVERABLES)
  if(WIN32 AND lean)
    set(maps)
    foreach(t IN LISTS lean)
      list(APPEND maps "${KX_SYMBOLS_DIR}/$<TARGET_FILE_NAME:${t}>.map")
    endforeach()
    add_test(NAME deliverables.no_exception_runtime
      COMMAND "${KX_TOOLS_DIR}/check-disc-runtime.sh" ${maps})
  endif()
endfunction()
