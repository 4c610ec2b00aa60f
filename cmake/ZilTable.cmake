# zil_add_table(<target> NAME <ns::name> DATA <file>
#               KIND map|set|ordered_map|ordered_set
#               [VALUE_TYPE <C++ type>] [HEADER <relative path>] [FAST])
#
# Generates, at build time, a header that defines the table <ns::name> as a
# constexpr zil::table view (zil/table.h) from the data file <file>, and adds
# it to <target>: <target> links zil::table (PUBLIC: zil/table.h and C++17
# for it and its users), the header's include folder is on its include path
# (PUBLIC), and the header is written again whenever the data file or
# zil-expand changes, before <target> compiles. The data file holds one entry
# per line: KEY<TAB>VALUE for the maps, VALUE a C++ expression of VALUE_TYPE
# (required for maps), or KEY alone for the sets; a key that starts with `"`
# is written quoted (zil-expand --help). NAME is a C++ name: identifiers, not
# keywords, joined by `::`.
#
# With FAST the table is a fast one (zil-expand --data --fast): a
# zil::table::FastMap, FastSet, FastOrderedMap or FastOrderedSet
# (zil/fast_table.h) with the same lookups, under the fast hash, the
# table that zil_codegen's builders write after fast() for the same file.
#
# The header is <build dir>/zil_include/<HEADER>, HEADER defaulting to
# zil_tables/<ns>/<name>.h, one folder per namespace: include it as
# <zil_tables/app/time.h> for app::time. Nothing else sits at the top of that
# include folder, so a table's header never hides a system header (`time.h`)
# from the targets of the directory; an explicit HEADER is used as given.
# Two tables that would write one header are an error at configure time.
#
# zil_add_table may be called in another directory than the target's.
function(zil_add_table target)
  cmake_parse_arguments(ZIL "FAST" "NAME;DATA;KIND;VALUE_TYPE;HEADER" "" ${ARGN})
  if(ZIL_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "zil_add_table: unexpected arguments ${ZIL_UNPARSED_ARGUMENTS}")
  endif()
  foreach(required NAME DATA KIND)
    if(NOT ZIL_${required})
      message(FATAL_ERROR "zil_add_table: ${required} is required")
    endif()
  endforeach()
  if(NOT TARGET ${target})
    message(FATAL_ERROR "zil_add_table: ${target} is not a target")
  endif()
  if(NOT ZIL_KIND MATCHES "^(map|set|ordered_map|ordered_set)$")
    message(FATAL_ERROR "zil_add_table: KIND is map, set, ordered_map or ordered_set, not ${ZIL_KIND}")
  endif()
  if(NOT ZIL_NAME MATCHES "^[A-Za-z_][A-Za-z0-9_]*(::[A-Za-z_][A-Za-z0-9_]*)*$")
    message(FATAL_ERROR "zil_add_table: NAME is a C++ name such as app::table, not ${ZIL_NAME}")
  endif()
  set(is_map FALSE)
  if(ZIL_KIND MATCHES "map$")
    set(is_map TRUE)
  endif()
  if(is_map AND NOT ZIL_VALUE_TYPE)
    message(FATAL_ERROR "zil_add_table: a ${ZIL_KIND} needs VALUE_TYPE")
  endif()
  if(NOT is_map AND ZIL_VALUE_TYPE)
    message(FATAL_ERROR "zil_add_table: a ${ZIL_KIND} has no values; VALUE_TYPE is for maps")
  endif()
  if(NOT ZIL_HEADER)
    string(REPLACE "::" "/" ZIL_HEADER "zil_tables/${ZIL_NAME}.h")
  endif()
  get_filename_component(data "${ZIL_DATA}" ABSOLUTE)
  get_property(script GLOBAL PROPERTY ZIL_TABLE_SCRIPT)
  set(dir "${CMAKE_CURRENT_BINARY_DIR}/zil_include")
  set(header "${dir}/${ZIL_HEADER}")

  # One header, one table: a second table for the same header would stop the
  # build with a rule conflict, so name the first one here.
  string(MD5 id "${header}")
  string(SUBSTRING "${id}" 0 12 id)
  get_property(first GLOBAL PROPERTY "ZIL_TABLE_HEADER_${id}")
  if(first)
    message(FATAL_ERROR "zil_add_table: ${ZIL_NAME} (for ${target}) would write ${ZIL_HEADER}, "
      "which ${first} writes already; give one of them another NAME or HEADER")
  endif()
  set_property(GLOBAL PROPERTY "ZIL_TABLE_HEADER_${id}" "${ZIL_NAME} (for ${target}, from ${ZIL_DATA})")

  # zil::expand is zil-expand, built here (add_subdirectory) or installed.
  set(expand zil::expand)
  get_target_property(aliased zil::expand ALIASED_TARGET)
  if(aliased)
    set(expand ${aliased})
  endif()
  add_custom_command(
    OUTPUT "${header}"
    COMMAND "${CMAKE_COMMAND}" "-DZIL_EXPAND=$<TARGET_FILE:${expand}>" "-DZIL_NAME=${ZIL_NAME}" "-DZIL_KIND=${ZIL_KIND}"
            "-DZIL_VALUE_TYPE=${ZIL_VALUE_TYPE}" "-DZIL_FAST=${ZIL_FAST}"
            "-DZIL_DATA=${data}" "-DZIL_OUTPUT=${header}" -P "${script}"
    DEPENDS "${data}" ${expand} "${script}"
    COMMENT "zil: table ${ZIL_NAME} from ${ZIL_DATA}"
    VERBATIM)
  # The rule belongs to this directory; a target of its own runs it before
  # <target> builds, wherever <target> was made (a custom command's output is
  # a source only of the targets of its own directory).
  add_custom_target(zil_table_${id} DEPENDS "${header}")
  add_dependencies(${target} zil_table_${id})
  get_target_property(target_dir ${target} SOURCE_DIR)
  if(target_dir STREQUAL CMAKE_CURRENT_SOURCE_DIR)
    target_sources(${target} PRIVATE "${header}")
  endif()
  target_include_directories(${target} PUBLIC "$<BUILD_INTERFACE:${dir}>")
  # What target_link_libraries(<target> PUBLIC zil::table) records, set
  # directly so that <target> may use either form of target_link_libraries
  # (CMake refuses a mix of the two on one target).
  set_property(TARGET ${target} APPEND PROPERTY LINK_LIBRARIES zil::table)
  set_property(TARGET ${target} APPEND PROPERTY INTERFACE_LINK_LIBRARIES zil::table)
endfunction()

# The script's place, kept where a call from any directory finds it.
set_property(GLOBAL PROPERTY ZIL_TABLE_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/ZilRunExpand.cmake")
