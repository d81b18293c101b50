# Cross-builds the Windows program on Debian with MinGW-w64 (x86-64, the
# POSIX thread model, so that std::thread and std::mutex are there), and runs
# what it builds (the tests under ctest) in Wine:
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake ...
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triple}-g++-posix)
set(CMAKE_RC_COMPILER ${triple}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C++ and thread run-times linked into every program: one .exe that needs
# no DLL of MinGW's beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# Debian's 64-bit Wine loader itself: the "wine" wrapper looks for a 32-bit
# Wine first and says so on every run.
find_program(PLANDREL_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(PLANDREL_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${PLANDREL_WINE})
endif()
