# The CMake package: the targets users link (as zil::…, whether through
# add_subdirectory or find_package(zil CONFIG) after an install), the
# installation, and zil_add_table.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# The header-only C++ tables (zil/table.h, over zil/hashing.h's constexpr hashing).
add_library(zil_table INTERFACE)
target_include_directories(zil_table INTERFACE
  "$<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/zil_shared/include>"
  "$<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>")
target_compile_features(zil_table INTERFACE cxx_std_17)

# The libraries' include paths, for the build tree and for an installation.
set_property(TARGET zil_shared PROPERTY INTERFACE_INCLUDE_DIRECTORIES
  "$<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/zil_shared/include>"
  "$<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>")
set_property(TARGET zil_generator PROPERTY INTERFACE_INCLUDE_DIRECTORIES
  "$<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/zil_generator/include>"
  "$<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>")
target_link_libraries(zil_generator INTERFACE zil_table)

set_target_properties(zil_table PROPERTIES EXPORT_NAME table)
set_target_properties(zil_shared PROPERTIES EXPORT_NAME shared)
set_target_properties(zil_generator PROPERTIES EXPORT_NAME generator)
set_target_properties(zil-expand PROPERTIES EXPORT_NAME expand)
add_library(zil::table ALIAS zil_table)
add_library(zil::shared ALIAS zil_shared)
add_library(zil::generator ALIAS zil_generator)
add_executable(zil::expand ALIAS zil-expand)

include("${PROJECT_SOURCE_DIR}/cmake/ZilTable.cmake")

install(TARGETS zil_table zil_shared zil_generator zil-expand EXPORT zilTargets
  RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}"
  ARCHIVE DESTINATION "${CMAKE_INSTALL_LIBDIR}"
  LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}")
install(FILES
  "${PROJECT_SOURCE_DIR}/zil_shared/include/zil/hashing.h"
  "${PROJECT_SOURCE_DIR}/zil_shared/include/zil/table.h"
  "${PROJECT_SOURCE_DIR}/zil_shared/include/zil/fast_hash.h"
  "${PROJECT_SOURCE_DIR}/zil_shared/include/zil/fast_table.h"
  "${PROJECT_SOURCE_DIR}/zil_generator/include/zil/generator.h"
  "${PROJECT_SOURCE_DIR}/zil_generator/include/zil/fast_generator.h"
  "${PROJECT_SOURCE_DIR}/zil_generator/include/zil/build.h"
  DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}/zil")
set(ZIL_CMAKE_DIR "${CMAKE_INSTALL_LIBDIR}/cmake/zil")
install(EXPORT zilTargets NAMESPACE zil:: DESTINATION "${ZIL_CMAKE_DIR}")
configure_package_config_file("${PROJECT_SOURCE_DIR}/cmake/zilConfig.cmake.in"
  "${PROJECT_BINARY_DIR}/zilConfig.cmake" INSTALL_DESTINATION "${ZIL_CMAKE_DIR}")
write_basic_package_version_file("${PROJECT_BINARY_DIR}/zilConfigVersion.cmake"
  VERSION "${ZIL_PACKAGE_VERSION}" COMPATIBILITY SameMinorVersion)
install(FILES "${PROJECT_BINARY_DIR}/zilConfig.cmake" "${PROJECT_BINARY_DIR}/zilConfigVersion.cmake"
  "${PROJECT_SOURCE_DIR}/cmake/ZilTable.cmake" "${PROJECT_SOURCE_DIR}/cmake/ZilRunExpand.cmake"
  DESTINATION "${ZIL_CMAKE_DIR}")

# zil-expand writes its tables with zil_codegen's table writer (src/table_text.h).
target_include_directories(zil-expand PRIVATE "${PROJECT_SOURCE_DIR}/zil_codegen/src")
