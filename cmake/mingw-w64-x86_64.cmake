# Cross build for Windows x86-64 with Debian's MinGW-w64 (posix threads).
#
# The libraries come from scripts/windows-deps.sh; its prefix is passed as TW_WINDOWS_DEPS (the
# windows-cross preset reads it from the environment). Only that prefix is searched for libraries,
# headers and CMake packages, never the build machine's own.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TW_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TW_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TW_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${TW_MINGW_TRIPLE}-windres)
set(CMAKE_AR ${TW_MINGW_TRIPLE}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${TW_MINGW_TRIPLE}-ranlib CACHE FILEPATH "")

if(NOT TW_WINDOWS_DEPS AND DEFINED ENV{TW_WINDOWS_DEPS})
  set(TW_WINDOWS_DEPS $ENV{TW_WINDOWS_DEPS})
endif()
set(TW_WINDOWS_DEPS "${TW_WINDOWS_DEPS}" CACHE PATH "Prefix of the cross-built libraries")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TW_WINDOWS_DEPS)

set(CMAKE_FIND_ROOT_PATH /usr/${TW_MINGW_TRIPLE} ${TW_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One folder to copy: the C and C++ runtimes and winpthreads go inside the programs.
set(OPENSSL_USE_STATIC_LIBS TRUE)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
