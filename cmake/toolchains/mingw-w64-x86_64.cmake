# Cross-builds the pack for 64-bit Windows with Debian's mingw-w64:
#   cmake -S . -B build-windows -G Ninja \
#     -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-x86_64.cmake -DQUILLON_BUILD_GUI=OFF
# The -posix compilers, because the -win32 ones have no std::thread or std::mutex. Tests run
# under wine, which ctest starts through the emulator set here.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_quillon_mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_quillon_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_quillon_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${_quillon_mingw}-windres)

# The system's libraries, and whatever the caller adds (a Windows build of Qt, say).
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${_quillon_mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(QUILLON_WINE NAMES wine wine64)
if(QUILLON_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QUILLON_WINE})
endif()

# Programs carry the compiler's run-time (libstdc++, libgcc, winpthread) inside, so that they
# run on any Windows and under wine without DLLs copied beside them; libraries and plugins
# (loaded modules, such as Qt's platform plugins) carry libstdc++ and libgcc.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")
