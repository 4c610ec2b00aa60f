# zil_add_table(<target> NAME <ns::name> DATA <file>
#               KIND map|set|ordered_map|ordered_set
#               [VALUE_TYPE <C++ type>] [HEADER <relative path>])
#
# Generates, at build time, a header that defines the table <ns::name> as a
# constexpr zil::table view (zil/table.h) from the data file <file>, and adds
# it to <target>: the header is a source of <target>, its directory and
# zil/table.h are on <target>'s include path (PUBLIC), and it is written again
# whenever the data file or zil-expand changes. The data file holds one entry
# per line: KEY<TAB>VALUE for the maps, VALUE a C++ expression of VALUE_TYPE
# (required for maps), or KEY alone for the sets. The header is
# <build dir>/zil_tables/<HEADER>, HEADER defaulting to <name>.h.
function(zil_add_table target)
  cmake_parse_arguments(ZIL "" "NAME;DATA;KIND;VALUE_TYPE;HEADER" "" ${ARGN})
  if(ZIL_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "zil_add_table: unexpected arguments ${ZIL_UNPARSED_ARGUMENTS}")
  endif()
  foreach(required NAME DATA KIND)
    if(NOT ZIL_${required})
      message(FATAL_ERROR "zil_add_table: ${required} is required")
    endif()
  endforeach()
  if(NOT ZIL_KIND MATCHES "^(map|set|ordered_map|ordered_set)$")
    message(FATAL_ERROR "zil_add_table: KIND is map, set, ordered_map or ordered_set, not ${ZIL_KIND}")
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
  string(REGEX REPLACE "^.*::" "" short_name "${ZIL_NAME}")
  if(NOT ZIL_HEADER)
    set(ZIL_HEADER "${short_name}.h")
  endif()
  get_filename_component(data "${ZIL_DATA}" ABSOLUTE)
  get_property(script GLOBAL PROPERTY ZIL_TABLE_SCRIPT)
  set(dir "${CMAKE_CURRENT_BINARY_DIR}/zil_tables")
  set(header "${dir}/${ZIL_HEADER}")

  # zil::expand is zil-expand, built here (add_subdirectory) or installed.
  set(expand zil::expand)
  get_target_property(aliased zil::expand ALIASED_TARGET)
  if(aliased)
    set(expand ${aliased})
  endif()
  add_custom_command(
    OUTPUT "${header}"
    COMMAND "${CMAKE_COMMAND}" "-DZIL_EXPAND=$<TARGET_FILE:${expand}>" "-DZIL_NAME=${ZIL_NAME}" "-DZIL_KIND=${ZIL_KIND}"
            "-DZIL_VALUE_TYPE=${ZIL_VALUE_TYPE}"
            "-DZIL_DATA=${data}" "-DZIL_OUTPUT=${header}" -P "${script}"
    DEPENDS "${data}" ${expand} "${script}"
    COMMENT "zil: table ${ZIL_NAME} from ${ZIL_DATA}"
    VERBATIM)
  target_sources(${target} PRIVATE "${header}")
  target_include_directories(${target} PUBLIC "$<BUILD_INTERFACE:${dir}>"
    "$<TARGET_PROPERTY:zil::table,INTERFACE_INCLUDE_DIRECTORIES>")
endfunction()

# The script's place, kept where a call from any directory finds it.
set_property(GLOBAL PROPERTY ZIL_TABLE_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/ZilRunExpand.cmake")
