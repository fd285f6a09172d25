pkg_check_modules(GTEST REQUIRED IMPORTED_TARGET gtest gmock)
include(GoogleTest)

# qvx_test(NAME SOURCES... LIBS libs...): one GoogleTest program, its tests registered with CTest.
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
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    PROPERTIES ENVIRONMENT "QVX_BUILD_DIR=${CMAKE_BINARY_DIR};QVX_CORPUS=${CMAKE_SOURCE_DIR}/../shared/corpus"
    DISCOVERY_TIMEOUT 60)
endfunction()
