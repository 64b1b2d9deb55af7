# Cross build for 32-bit Windows with mingw-w64 (i686; the product and its gds32.dll are 32-bit):
#   cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
# (scripts/test-windows does this; scripts/setup-windows builds the libraries it finds.)
# The -posix compilers use the POSIX thread model, which std::thread and std::mutex need. Programs
# link statically, so they run without the toolchain's DLLs beside them, and ctest runs them under
# Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(mingw_triple i686-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_triple}-windres)

# The libraries scripts/setup-windows builds for mingw-w64 (Qt, MariaDB Connector/C, SQLite,
# libsodium) live in a cache folder outside the checkout; each is a search root of its own.
if(DEFINED ENV{VADOVERU_WINDOWS_CACHE})
  set(vadoveru_windows_cache $ENV{VADOVERU_WINDOWS_CACHE})
else()
  set(vadoveru_windows_cache /var/cache/vadoveru-windows)
endif()
set(CMAKE_FIND_ROOT_PATH /usr/${mingw_triple})
foreach(library qt mariadb sqlite sodium)
  if(EXISTS ${vadoveru_windows_cache}/${library}/.stamp)
    list(APPEND CMAKE_FIND_ROOT_PATH ${vadoveru_windows_cache}/${library})
  endif()
endforeach()
# Qt's build tools (moc, uic, rcc) are the host's, from Debian's qt6-base-dev-tools.
set(QT_HOST_PATH /usr)
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
# Floating point in SSE2 registers, as on x86-64: the x87 unit that 32-bit code uses by default keeps
# intermediate results with more precision than a double, so the same date-time arithmetic could end a
# hair away from the Linux build's. Qt 6 needs SSE2 anyway.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")

find_program(VADOVERU_WINE wine)
if(VADOVERU_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VADOVERU_WINE})
endif()

# Release builds at -O2: GCC 12 reports false -Wrestrict warnings in the standard library at -O3.
set(CMAKE_C_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "Flags of release builds")
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "Flags of release builds")
