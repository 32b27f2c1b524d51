# Frame capture: included by the engine's CMakeLists.txt after kx_video_engine is defined.
# The conversion and the scaler are plain C++ (kx_capture_core) and build and test in
# both presets; CaptureFrame itself joins the engine library on Windows.
set(KX_CAPTURE_DIR ${CMAKE_CURRENT_LIST_DIR})
set(KX_CAPTURE_CORE_SOURCES
  ${KX_CAPTURE_DIR}/scale_bilinear.cpp
  ${KX_CAPTURE_DIR}/source_image.cpp
  ${KX_CAPTURE_DIR}/result_block.cpp)
set(KX_CAPTURE_CORE_SOURCES ${KX_CAPTURE_CORE_SOURCES} CACHE INTERNAL "capture core sources")

add_library(kx_capture_core STATIC ${KX_CAPTURE_CORE_SOURCES})
target_include_directories(kx_capture_core PUBLIC ${KX_CAPTURE_DIR})
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86|i[3-6]86)$")
  # The scaler's weights come from single- and double-precision steps; x87 would keep
  # them in extended precision and shift a weight now and then. SSE2 rounds each step.
  target_compile_options(kx_capture_core PRIVATE -msse2 -mfpmath=sse)
endif()

# One Wine process for the whole program; natively each case is a test of its own.
set(kx_capture_one_process)
if(WIN32)
  set(kx_capture_one_process ONE_PROCESS)
endif()
kx_add_gtest(kx_capture_core_test
  SOURCES
    ${KX_CAPTURE_DIR}/tests/scale_bilinear_test.cpp
    ${KX_CAPTURE_DIR}/tests/source_image_test.cpp
    ${KX_CAPTURE_DIR}/tests/result_block_test.cpp
  LIBS kx_capture_core
  ${kx_capture_one_process})
target_include_directories(kx_capture_core_test PRIVATE ${KX_CAPTURE_DIR}/tests)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86|i[3-6]86)$")
  target_compile_options(kx_capture_core_test PRIVATE -msse2 -mfpmath=sse)  # the reference scaler too
endif()

if(TARGET kx_video_engine)
  include(${KX_CAPTURE_DIR}/capture_wine.cmake OPTIONAL)
endif()
