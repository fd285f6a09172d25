pkg_check_modules(GTEST REQUIRED IMPORTED_TARGET gtest gmock)
include(GoogleTest)

# qvx_test(NAME SOURCES... LIBS libs...): one GoogleTest program, its tests registered with CTest.
get_filename_component(QVX_CORPUS_DIR "${CMAKE_SOURCE_DIR}/../shared/corpus" ABSOLUTE)

function(qvx_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  # Test code needs no speed of its own; compiling it less optimised halves the build.
  if(QVX_SANITIZE)
    target_compile_options(${name} PRIVATE -O0)
  else()
    target_compile_options(${name} PRIVATE -O1)
  endif()
  target_link_libraries(${name} PRIVATE ${T_LIBS} qvx_test_main PkgConfig::GTEST Threads::Threads)
  # Also compiled in, for a test program run by hand without CTest's environment.
  target_compile_definitions(${name} PRIVATE QVX_DEFAULT_BUILD_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    # One variable only: gtest_discover_tests splits a list of them into separate properties.
    PROPERTIES ENVIRONMENT "QVX_CORPUS=${QVX_CORPUS_DIR}"
    DISCOVERY_TIMEOUT 60)
endfunction()
