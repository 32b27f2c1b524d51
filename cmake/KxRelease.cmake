# How the Windows build makes what a release ships. Every Windows object is compiled for
# size, each function and datum in a section of its own, so that a disc binary can drop
# what it never reaches (kx_add_deliverable links and strips it). The unit tests link the
# same sources built with exception support (kx_add_core_library); every Windows test of a
# disc binary runs the very file on the disc.
# The native build stays a debugging build, with its sanitizers.
if(WIN32)
  set(CMAKE_C_FLAGS_RELEASE "-DNDEBUG")
  set(CMAKE_CXX_FLAGS_RELEASE "-DNDEBUG")
  add_compile_options(-Os -ffunction-sections -fdata-sections)
endif()

# Where a disc binary's symbols and link map go (for reading crash addresses and for
# `tools/size-breakdown.py`): beside the build, never on the disc.
set(KX_SYMBOLS_DIR "${CMAKE_BINARY_DIR}/symbols")
file(MAKE_DIRECTORY "${KX_SYMBOLS_DIR}")
set(KX_RELEASE_TERMINATE_SOURCE "${CMAKE_CURRENT_LIST_DIR}/release_terminate.cpp")
set(KX_DISC_RUNTIME_SOURCE "${CMAKE_CURRENT_LIST_DIR}/disc_runtime.cpp")

# The deliverables' way of compiling: no exception support and no run-time type
# information, so that neither the unwinder nor the exception classes nor the thread
# library they lock with reach a disc binary; std::string's members instantiated where
# they are used (disc_prelude.h). disc_runtime.cpp supplies what the C++ library would
# otherwise bring for them.
set(KX_DISC_COMPILE_OPTIONS
  $<$<COMPILE_LANGUAGE:CXX>:-fno-exceptions>
  $<$<COMPILE_LANGUAGE:CXX>:-fno-rtti>
  $<$<COMPILE_LANGUAGE:CXX>:-include>
  $<$<COMPILE_LANGUAGE:CXX>:${CMAKE_CURRENT_LIST_DIR}/disc_prelude.h>
  $<$<COMPILE_LANGUAGE:C,CXX>:-fno-asynchronous-unwind-tables>)

# kx_add_core_library(<name> STATIC|INTERFACE <source>...)
# A library that the deliverables and the tests both link, from one source list. <name>
# is the tests' way (exceptions on, for GoogleTest and for the tests that throw through
# the code); in the Windows build the same sources also make <name>_disc, compiled the
# deliverables' way, which every disc binary links instead (kx_add_deliverable). The
# copy is made at the end of the folder's CMakeLists.txt, so that every target_* call on
# <name> in that folder reaches it too; the cores it links are swapped for their own
# _disc copies.
function(kx_add_core_library name)
  add_library(${name} ${ARGN})
  if(WIN32)
    set_property(GLOBAL APPEND PROPERTY KX_CORE_LIBRARIES ${name})
    cmake_language(EVAL CODE "cmake_language(DEFER CALL _kx_add_disc_copy [[${name}]])")
  endif()
endfunction()

# The link items of a disc-built target: a library that has a _disc copy becomes it.
function(_kx_disc_link_items out)
  set(items)
  foreach(item IN LISTS ARGN)
    if(item MATCHES "^\\$<LINK_ONLY:([^>]+)>$")
      set(inner "${CMAKE_MATCH_1}")
      list(APPEND items "$<LINK_ONLY:$<IF:$<TARGET_EXISTS:${inner}_disc>,${inner}_disc,${inner}>>")
    elseif(TARGET "${item}")
      list(APPEND items "$<IF:$<TARGET_EXISTS:${item}_disc>,${item}_disc,${item}>")
    else()
      list(APPEND items "${item}")
    endif()
  endforeach()
  set(${out} "${items}" PARENT_SCOPE)
endfunction()

# Copies target properties from one target to another; the link properties are mapped to
# the _disc copies.
function(_kx_copy_properties from to)
  foreach(property IN LISTS ARGN)
    get_target_property(value ${from} ${property})
    if(value)
      if(property MATCHES "LINK_LIBRARIES$")
        _kx_disc_link_items(value ${value})
      endif()
      set_property(TARGET ${to} PROPERTY ${property} "${value}")
    endif()
  endforeach()
endfunction()

function(_kx_add_disc_copy name)
  set(copy ${name}_disc)
  get_target_property(type ${name} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    add_library(${copy} INTERFACE)
  else()
    get_target_property(sources ${name} SOURCES)
    add_library(${copy} STATIC ${sources})
    _kx_copy_properties(${name} ${copy}
      INCLUDE_DIRECTORIES COMPILE_OPTIONS COMPILE_DEFINITIONS LINK_LIBRARIES)
    target_compile_options(${copy} PRIVATE ${KX_DISC_COMPILE_OPTIONS})
  endif()
  _kx_copy_properties(${name} ${copy}
    INTERFACE_INCLUDE_DIRECTORIES INTERFACE_COMPILE_OPTIONS INTERFACE_COMPILE_DEFINITIONS
    INTERFACE_SOURCES INTERFACE_LINK_OPTIONS INTERFACE_LINK_LIBRARIES)
endfunction()

# A disc binary's own sources are compiled the deliverables' way and its libraries are
# swapped for their _disc copies, once the folder has named them all.
function(_kx_use_disc_copies target)
  _kx_copy_properties(${target} ${target} LINK_LIBRARIES)
endfunction()

# kx_build_for_speed(<source>...)
# Code whose speed matters more than its size (the frame scaler) is compiled for speed in
# the Windows build; the option comes after -Os and so wins.
function(kx_build_for_speed)
  if(WIN32)
    set_property(SOURCE ${ARGN} APPEND PROPERTY COMPILE_OPTIONS -O2)
  endif()
endfunction()

# kx_release_link(<target> [WITH_EXCEPTIONS])
# Links a disc binary the deliverables' way (its objects and cores without exception
# support, with disc_runtime.cpp), or with WITH_EXCEPTIONS the tests' way with only the
# quiet terminate handler; drops the sections nothing reaches, writes its link map and
# keeps its symbols in ${KX_SYMBOLS_DIR}/<file name>.map and .debug, and strips it.
function(kx_release_link target)
  cmake_parse_arguments(ARG "WITH_EXCEPTIONS" "" "" ${ARGN})
  if(ARG_WITH_EXCEPTIONS)
    target_sources(${target} PRIVATE "${KX_RELEASE_TERMINATE_SOURCE}")
  else()
    target_sources(${target} PRIVATE "${KX_DISC_RUNTIME_SOURCE}")
    target_compile_options(${target} PRIVATE ${KX_DISC_COMPILE_OPTIONS})
    set_property(GLOBAL APPEND PROPERTY KX_LEAN_DELIVERABLES ${target})
    cmake_language(EVAL CODE "cmake_language(DEFER CALL _kx_use_disc_copies [[${target}]])")
  endif()
  target_link_options(${target} PRIVATE -Wl,--gc-sections
    "-Wl,-Map=${KX_SYMBOLS_DIR}/$<TARGET_FILE_NAME:${target}>.map")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND "${CMAKE_OBJCOPY}" --only-keep-debug "$<TARGET_FILE:${target}>"
            "${KX_SYMBOLS_DIR}/$<TARGET_FILE_NAME:${target}>.debug"
    COMMAND "${CMAKE_STRIP}" --strip-all "$<TARGET_FILE:${target}>"
    VERBATIM)
endfunction()
