# The kinds of target in this project. Each takes every .cpp file in and below its folder, unless
# SOURCES names them.

include(GoogleTest)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)

function(pelmora_configure target)
  cmake_parse_arguments(arg "" "" "SOURCES;PUBLIC;PRIVATE;PACKAGES" ${ARGN})
  if(NOT arg_SOURCES)
    file(GLOB_RECURSE arg_SOURCES CONFIGURE_DEPENDS *.cpp)
  endif()
  target_sources(${target} PRIVATE ${arg_SOURCES})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${target} PUBLIC ${arg_PUBLIC} PRIVATE ${arg_PRIVATE})
  if(arg_PACKAGES)
    pkg_check_modules(${target}_packages REQUIRED QUIET IMPORTED_TARGET GLOBAL ${arg_PACKAGES})
    target_link_libraries(${target} PRIVATE PkgConfig::${target}_packages)
  endif()
endfunction()

# pelmora_library(name [SOURCES files] [PUBLIC targets] [PRIVATE targets] [PACKAGES pkg-config names])
function(pelmora_library target)
  add_library(${target} STATIC)
  pelmora_configure(${target} ${ARGN})
endfunction()

# A shared library that the app loads by name from build/lib.
function(pelmora_module target)
  add_library(${target} MODULE)
  pelmora_configure(${target} ${ARGN})
  target_link_options(${target} PRIVATE -Wl,--exclude-libs,ALL)
endfunction()

function(pelmora_program target)
  add_executable(${target})
  pelmora_configure(${target} ${ARGN})
endfunction()

# A program in build/<folder>: like build/bin, one step away from the modules and resources.
function(pelmora_development_program target folder)
  pelmora_program(${target} ${ARGN})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/${folder})
endfunction()

# CTest runs each test in a process of its own, so tests may use the app's singletons freely.
# pelmora_test(name [DRAWS] ...): DRAWS marks tests that draw with OpenGL. The software renderer
# leaks a few blocks at exit and unloads its driver before the leak check could name it, so leaks
# are not checked there; the other sanitizers are.
function(pelmora_test target)
  cmake_parse_arguments(test "DRAWS" "" "" ${ARGN})
  pelmora_development_program(${target} tests ${test_UNPARSED_ARGUMENTS})
  target_link_libraries(${target} PRIVATE test_support GTest::gmock GTest::gtest_main)
  # Test code takes far longer to optimise than to run.
  target_compile_options(${target} PRIVATE -O0)
  set(environment "")
  if(test_DRAWS)
    set(environment ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
  endif()
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
                       PROPERTIES TIMEOUT 600 LABELS ${target} ${environment})
endfunction()

# pelmora_fuzz_target(name SOURCES ... PRIVATE ...): sources that define LLVMFuzzerTestOneInput and
# pelmora::fuzzing::seeds (tests/fuzz/fuzz_target.h). Always builds build/fuzz/<name>_fuzz, the
# seeded driver, and tests a short run of it; with PELMORA_FUZZ also <name>_fuzzer for libFuzzer.
function(pelmora_fuzz_target name)
  pelmora_development_program(${name}_fuzz fuzz ${ARGN})
  target_sources(${name}_fuzz PRIVATE ${PROJECT_SOURCE_DIR}/tests/fuzz/driver.cpp)
  add_test(NAME fuzz.${name} COMMAND ${name}_fuzz --seconds 3)
  set_tests_properties(fuzz.${name} PROPERTIES TIMEOUT 300 LABELS fuzz)
  if(PELMORA_FUZZ)
    pelmora_development_program(${name}_fuzzer fuzz ${ARGN})
    target_link_options(${name}_fuzzer PRIVATE -fsanitize=fuzzer)
  endif()
endfunction()

# Benchmarks are built on request only, by the target `benchmarks`.
add_custom_target(benchmarks)
function(pelmora_benchmark target)
  pelmora_development_program(${target} benchmarks ${ARGN})
  target_link_libraries(${target} PRIVATE benchmark::benchmark benchmark::benchmark_main)
  set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL ON)
  add_dependencies(benchmarks ${target})
endfunction()

# Adds every folder below this one that has a CMakeLists.txt.
function(pelmora_add_folders)
  file(GLOB_RECURSE lists CONFIGURE_DEPENDS */CMakeLists.txt)
  list(REMOVE_ITEM lists ${CMAKE_CURRENT_SOURCE_DIR}/CMakeLists.txt)
  foreach(list ${lists})
    cmake_path(GET list PARENT_PATH folder)
    add_subdirectory(${folder})
  endforeach()
endfunction()
