# The C++ tables' tests (GoogleTest), the example program and the lookup
# benchmark (Google Benchmark; gperf's table joins it when gperf is found).
if(ZIL_BUILD_TESTS)
  # The fixtures' tables, generated at build time as a user's would be; the
  # Rust texts for the same files are in zil_codegen/tests/data.
  set(fixtures "${PROJECT_SOURCE_DIR}/zil_codegen/tests/data")
  add_executable(zil_table_tests tools/tests/table_test.cpp tools/tests/build_test.cpp
    tools/tests/cross_language_test.cpp)
  target_link_libraries(zil_table_tests PRIVATE zil::generator zil_lexer GTest::gtest GTest::gtest_main)
  target_include_directories(zil_table_tests PRIVATE tools zil_codegen/src)
  zil_add_table(zil_table_tests NAME fixtures::words_set DATA "${fixtures}/words.txt" KIND set)
  zil_add_table(zil_table_tests NAME fixtures::words_ordered_set DATA "${fixtures}/words.txt"
    KIND ordered_set)
  zil_add_table(zil_table_tests NAME fixtures::escapes_ordered_set DATA "${fixtures}/escapes.txt"
    KIND ordered_set)
  zil_add_table(zil_table_tests NAME fixtures::escapes_set DATA "${fixtures}/escapes.txt" KIND set)
  add_dependencies(zil_table_tests zil-expand)
  target_compile_definitions(zil_table_tests PRIVATE ZIL_EXPAND="$<TARGET_FILE:zil-expand>"
    ZIL_DATA_DIR="${fixtures}" ZIL_VECTORS="${PROJECT_SOURCE_DIR}/zil/tests/data/hash_vectors.txt"
    ZIL_WORK_DIR="${CMAKE_CURRENT_BINARY_DIR}/zil_table_work")
  gtest_discover_tests(zil_table_tests)

  # The headers in a build without exceptions (GCC and clang: -fno-exceptions):
  # they compile, and `at` on a missing key still stops, with std::abort.
  if(NOT MSVC)
    add_executable(zil_table_no_exceptions_tests tools/tests/no_exceptions_test.cpp)
    target_link_libraries(zil_table_no_exceptions_tests PRIVATE zil::generator GTest::gtest
      GTest::gtest_main)
    target_compile_options(zil_table_no_exceptions_tests PRIVATE -fno-exceptions)
    gtest_discover_tests(zil_table_no_exceptions_tests)
  endif()
endif()

# The example and the benchmark are zil's own: not built when zil is a part
# of another project.
if(NOT CMAKE_SOURCE_DIR STREQUAL PROJECT_SOURCE_DIR)
  return()
endif()

# The example program, and its output on a line of references as a test.
add_subdirectory(examples/cpp_entities)
if(ZIL_BUILD_TESTS)
  add_test(NAME cpp_entities_decodes
    COMMAND cpp-entities "caf&eacute; &amp; cr&egrave;me &#x263A;" "&notit; &notin; &amp &ampx &#0; &#xD800; &bogus;")
  set_tests_properties(cpp_entities_decodes PROPERTIES
    PASS_REGULAR_EXPRESSION "^café & crème ☺ ¬it; ∉ & &x � � &bogus;\n$")
endif()

# The lookup benchmark against std::unordered_map, binary search and gperf.
if(benchmark_FOUND)
  add_subdirectory(bench/cpp_lookup)
endif()
