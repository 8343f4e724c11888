# Cross build for 64-bit ARM Linux with Debian's cross compiler and the arm64
# multiarch -dev packages; the test programs run under qemu-user.
#   cmake -S . -B build-aarch64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(VOTRACKING_CROSS_TRIPLE aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${VOTRACKING_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${VOTRACKING_CROSS_TRIPLE}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${VOTRACKING_CROSS_TRIPLE})

# Headers and libraries of the target come from the multiarch folders of this
# machine; programs (the code generators, pkg-config) from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${VOTRACKING_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/${VOTRACKING_CROSS_TRIPLE}/pkgconfig:/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# Test discovery and ctest run the target's programs through the emulator.
# The arm64 loader and libraries live in the multiarch folders, which
# qemu-user finds on its own.
find_program(VOTRACKING_QEMU_AARCH64 NAMES qemu-aarch64-static qemu-aarch64)
if(VOTRACKING_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VOTRACKING_QEMU_AARCH64} -L /usr/${VOTRACKING_CROSS_TRIPLE})
endif()
