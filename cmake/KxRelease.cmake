# How the Windows build makes what a release ships. Every Windows object is compiled for
# size, each function and datum in a section of its own, so that a disc binary can drop
# what it never reaches (kx_add_deliverable links and strips it). The tests link the same
# objects and run the same disc binaries: nothing is tested that is not shipped.
# The native build stays a debugging build, with its sanitizers.
if(WIN32)
  set(CMAKE_C_FLAGS_RELEASE "-DNDEBUG")
  set(CMAKE_CXX_FLAGS_RELEASE "-DNDEBUG")
  add_compile_options(-Os -ffunction-sections -fdata-sections)
endif()

# Where a disc binary's symbols go (for reading crash addresses): beside the build, never
# on the disc.
set(KX_SYMBOLS_DIR "${CMAKE_BINARY_DIR}/symbols")
set(KX_RELEASE_TERMINATE_SOURCE "${CMAKE_CURRENT_LIST_DIR}/release_terminate.cpp")

# kx_build_for_speed(<source>...)
# Code whose speed matters more than its size (the frame scaler) is compiled for speed in
# the Windows build; the option comes after -Os and so wins.
function(kx_build_for_speed)
  if(WIN32)
    set_property(SOURCE ${ARGN} APPEND PROPERTY COMPILE_OPTIONS -O2)
  endif()
endfunction()

# kx_release_link(<target>)
# Links a disc binary without the sections nothing reaches and with the quiet terminate
# handler, keeps its symbols in ${KX_SYMBOLS_DIR}/<file name>.debug and strips the binary.
function(kx_release_link target)
  target_sources(${target} PRIVATE "${KX_RELEASE_TERMINATE_SOURCE}")
  target_link_options(${target} PRIVATE -Wl,--gc-sections)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory "${KX_SYMBOLS_DIR}"
    COMMAND "${CMAKE_OBJCOPY}" --only-keep-debug "$<TARGET_FILE:${target}>"
            "${KX_SYMBOLS_DIR}/$<TARGET_FILE_NAME:${target}>.debug"
    COMMAND "${CMAKE_STRIP}" --strip-all "$<TARGET_FILE:${target}>"
    VERBATIM)
endfunction()
