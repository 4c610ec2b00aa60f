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
  foreach(data words escapes)
    foreach(kind set ordered_set)
      zil_add_table(zil_table_tests NAME fixtures::${data}_fast_${kind}
        DATA "${fixtures}/${data}.txt" KIND ${kind} FAST)
    endforeach()
  endforeach()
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

# zil_add_table and the package as a user's project meets them: small
# projects in cmake/tests, configured and built by CTest against zil installed
# into the build folder (or, for the C++ standard, with zil as a part of them).
if(ZIL_BUILD_TESTS)
  set(projects "${PROJECT_SOURCE_DIR}/cmake/tests")
  set(work "${CMAKE_CURRENT_BINARY_DIR}/cmake_tests")
  set(prefix "${work}/prefix")
  add_test(NAME cmake_install_for_tests
    COMMAND "${CMAKE_COMMAND}" --install "${CMAKE_CURRENT_BINARY_DIR}" --prefix "${prefix}")
  set_tests_properties(cmake_install_for_tests PROPERTIES FIXTURES_SETUP zil_installed)
  # The consumer compiles with clang where there is one: clang 14 compiles
  # C++14 unless told otherwise.
  find_program(ZIL_TEST_CLANGXX clang++)
  set(consumer_compiler "${CMAKE_CXX_COMPILER}")
  if(ZIL_TEST_CLANGXX)
    set(consumer_compiler "${ZIL_TEST_CLANGXX}")
  endif()
  # name | project | expected outcome | regular expression | program to run | options
  set(cases
    "consumer|consumer|pass||consumer|-DCMAKE_CXX_COMPILER=${consumer_compiler}"
    "same_name|same_name|configure_error|zil_add_table: app::words \\(for second\\) would write zil_tables/app/words.h, which app::words \\(for first, from words.txt\\) writes already||"
    "data_line_in_error|bad_value|build_error|levels.tsv:3:||")
  foreach(case IN LISTS cases)
    string(REPLACE "|" ";" fields "${case}")
    list(GET fields 0 name)
    list(GET fields 1 project)
    list(GET fields 2 expect)
    list(GET fields 3 match)
    list(GET fields 4 run)
    list(GET fields 5 options)
    add_test(NAME cmake_${name}
      COMMAND "${CMAKE_COMMAND}" "-DPROJECT=${projects}/${project}" "-DBINARY=${work}/${name}"
        "-DGENERATOR=${CMAKE_GENERATOR}" "-DEXPECT=${expect}" "-DMATCH=${match}" "-DRUN=${run}"
        "-DARGS=-DCMAKE_PREFIX_PATH=${prefix}|${options}" -P "${projects}/RunProject.cmake")
    set_tests_properties(cmake_${name} PROPERTIES FIXTURES_REQUIRED zil_installed)
  endforeach()
  # zil as a part of a project: C++17 at least, the project's later standard kept.
  foreach(standard_case "14:17" "17:17" "20:20" "none:17")
    string(REPLACE ":" ";" fields "${standard_case}")
    list(GET fields 0 given)
    list(GET fields 1 expected)
    set(given_option "")
    if(NOT given STREQUAL "none")
      set(given_option "|-DCMAKE_CXX_STANDARD=${given}")
    endif()
    add_test(NAME cmake_subproject_standard_${given}
      COMMAND "${CMAKE_COMMAND}" "-DPROJECT=${projects}/standard" "-DBINARY=${work}/standard_${given}"
        "-DGENERATOR=${CMAKE_GENERATOR}" "-DEXPECT=pass"
        "-DARGS=-DZIL_SOURCE_DIR=${PROJECT_SOURCE_DIR}|-DEXPECTED_STANDARD=${expected}${given_option}"
        -P "${projects}/RunProject.cmake")
  endforeach()
endif()
