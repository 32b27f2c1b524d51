# Frame capture: included by the engine's CMakeLists.txt after kx_video_engine is defined.
# The conversion and the scaler are plain C++ (kx_capture_core) and build and test in
# both presets; CaptureFrame itself joins the engine library on Windows.
set(KX_CAPTURE_DIR ${CMAKE_CURRENT_LIST_DIR})
set(KX_CAPTURE_SCALER_SOURCES
  ${KX_CAPTURE_DIR}/scale_bilinear.cpp
  ${KX_CAPTURE_DIR}/scale_bilinear_mapping.cpp
  ${KX_CAPTURE_DIR}/scale_bilinear_vector.cpp
  ${KX_CAPTURE_DIR}/scale_bilinear_ssse3.cpp)
set(KX_CAPTURE_CORE_SOURCES
  ${KX_CAPTURE_SCALER_SOURCES}
  ${KX_CAPTURE_DIR}/source_image.cpp
  ${KX_CAPTURE_DIR}/result_block.cpp)

kx_add_core_library(kx_capture_core STATIC ${KX_CAPTURE_CORE_SOURCES})
kx_build_for_speed(${KX_CAPTURE_SCALER_SOURCES})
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
    ${KX_CAPTURE_DIR}/tests/scale_vector_test.cpp
    ${KX_CAPTURE_DIR}/tests/source_image_test.cpp
    ${KX_CAPTURE_DIR}/tests/result_block_test.cpp
  LIBS kx_capture_core kx_video_engine_core
  ${kx_capture_one_process})
target_include_directories(kx_capture_core_test PRIVATE ${KX_CAPTURE_DIR}/tests)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86|i[3-6]86)$")
  target_compile_options(kx_capture_core_test PRIVATE -msse2 -mfpmath=sse)  # the reference scaler too
endif()

if(NOT WIN32)
  return()
endif()
target_sources(kx_video_engine PRIVATE ${KX_CAPTURE_DIR}/capture_frame.cpp)
target_link_libraries(kx_video_engine PUBLIC kx_capture_core)

# A recording fake of the second graph: the exact calls of each path.
kx_add_gtest(kx_capture_frame_fake_test
  SOURCES ${KX_CAPTURE_DIR}/tests/capture_frame_fake_test.cpp
  LIBS kx_video_engine_test_doubles
  ONE_PROCESS)

# Under Wine with its real DirectShow: a clip whose frames differ visibly, and ffmpeg's
# own decode of the frames around the captured one, scaled to the capture sizes.
set(KX_CAPTURE_MEDIA_DIR ${CMAKE_CURRENT_BINARY_DIR}/capture_media)
set(kx_capture_media ${KX_CAPTURE_MEDIA_DIR}/moving.avi ${KX_CAPTURE_MEDIA_DIR}/stamp)
add_custom_command(OUTPUT ${kx_capture_media}
  COMMAND ${KX_CAPTURE_DIR}/tests/make_capture_media.sh ${KX_CAPTURE_MEDIA_DIR}
  DEPENDS ${KX_CAPTURE_DIR}/tests/make_capture_media.sh
  COMMENT "Making the frame capture's test clip and reference frames")
add_custom_target(kx_capture_media DEPENDS ${kx_capture_media})

kx_add_gtest(kx_capture_frame_wine_test
  SOURCES ${KX_CAPTURE_DIR}/tests/capture_frame_wine_test.cpp
  LIBS kx_video_engine_test_doubles
  SERIAL)
target_compile_definitions(kx_capture_frame_wine_test PRIVATE
  KX_CAPTURE_MEDIA_DIR="${KX_CAPTURE_MEDIA_DIR}")
add_dependencies(kx_capture_frame_wine_test kx_capture_media)
