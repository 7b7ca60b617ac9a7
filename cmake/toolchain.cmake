# Language level, warnings, sanitizers and where the products go.

set(PELMORA_SANITIZE "" CACHE STRING "Sanitizers to build with, as -fsanitize= takes them")

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/lib)
set(PELMORA_RESOURCES ${PROJECT_BINARY_DIR}/resources)

# Widgets and options are written with designated initialisers that leave most fields out.
add_compile_options(-Wall -Wextra -Werror -Wno-missing-field-initializers -g1)
add_link_options(-fuse-ld=mold -Wl,--as-needed)

if(PELMORA_SANITIZE)
  add_compile_options(-Og -fsanitize=${PELMORA_SANITIZE} -fno-sanitize-recover=all
                      -fno-omit-frame-pointer -D_GLIBCXX_ASSERTIONS)
  add_link_options(-fsanitize=${PELMORA_SANITIZE})
else()
  add_compile_options(-O2)
endif()

# The long fuzz runs (tests/fuzz/run): clang's libFuzzer, with every library instrumented for it.
option(PELMORA_FUZZ "Build the libFuzzer fuzz targets (needs clang and a sanitizer)" OFF)
if(PELMORA_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL Clang OR NOT PELMORA_SANITIZE)
    message(FATAL_ERROR "PELMORA_FUZZ needs clang and PELMORA_SANITIZE")
  endif()
  # Clang 14's function check fails to assemble coroutines under coverage; warnings are the normal
  # builds' business.
  add_compile_options(-fsanitize=fuzzer-no-link -fno-sanitize=function -Wno-error)
endif()

if(CMAKE_CXX_COMPILER_ID STREQUAL GNU)
  # GCC 12 reports both inside the standard library's own string and optional code.
  add_compile_options(-Wno-restrict -Wno-maybe-uninitialized)
endif()

find_program(CCACHE ccache)
if(CCACHE)
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE})
endif()

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

# Libraries with CMake packages of their own, found once for every folder.
find_package(fmt REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(CLI11 REQUIRED)
