# Cross-compiles the deliverables as 32-bit Windows binaries with MinGW-w64.
# The -posix compilers are needed: the win32 thread model lacks std::mutex and GoogleTest.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# A disc's binaries may import nothing but Windows system DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")
# The video Xtra's arithmetic wants doubles rounded to doubles at every step, as in the native
# build where the unit tests run: x87 would keep 1.0 / 0.04 in extended precision as 24.99...
# (24 frames a second once truncated) and shift a scaler weight now and then. Only the targets
# that link kx_video_math take it: the launcher and KXCOMM stay plain i686, so that the disc's
# first program runs on a processor without SSE2 too.
set(KX_VIDEO_MATH_FLAGS -msse2 -mfpmath=sse)
