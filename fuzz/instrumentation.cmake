# The fuzz build (QVX_FUZZ): every library, bundle and program compiled with clang for
# libFuzzer's coverage and with AddressSanitizer and UndefinedBehaviorSanitizer, so that the
# plug-in and the stand-ins it loads are fuzzed as one process, shared libraries and all. The
# fuzz targets alone link libFuzzer (fuzz/CMakeLists.txt). Included by the top-level
# CMakeLists.txt before any folder is added.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "QVX_FUZZ needs clang: -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++")
endif()
if(QVX_SANITIZE)
  message(FATAL_ERROR "QVX_FUZZ brings its own sanitizers; leave QVX_SANITIZE off")
endif()

# Instrumented code needs little optimisation, and compiles much faster at -O1.
set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O1 -g1")
set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O1 -g1")

set(QVX_FUZZ_SANITIZERS -fsanitize=address,undefined -fno-sanitize-recover=all)
add_compile_options(-fsanitize=fuzzer-no-link ${QVX_FUZZ_SANITIZERS} -fno-omit-frame-pointer)
add_link_options(${QVX_FUZZ_SANITIZERS})
# The usual mark of a fuzz build, for code that skips checks fuzzed input cannot pass (checksums).
add_compile_definitions(FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION)
