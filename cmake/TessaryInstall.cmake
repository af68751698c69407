# Installation for host developers: the shared library with its SONAME and
# version links, the public headers, a pkg-config file, a CMake package with
# the imported target tessary::tessary, the data files the reference host
# reads, the documentation and the reference host itself.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(TSY_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/tessary)
set(TSY_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/tessary)

# Consumers see the source headers in the build tree and the installed ones
# after installation.
set_property(TARGET tessary PROPERTY INTERFACE_INCLUDE_DIRECTORIES
  $<BUILD_INTERFACE:${CMAKE_SOURCE_DIR}/include> $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
add_library(tessary::tessary ALIAS tessary)

install(TARGETS tessary EXPORT tessaryTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES ${CMAKE_SOURCE_DIR}/include/tessary.h ${CMAKE_SOURCE_DIR}/include/tessary_platform.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

file(RELATIVE_PATH TSY_PC_TO_PREFIX /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" TSY_PC_TO_PREFIX "${TSY_PC_TO_PREFIX}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/tessary.pc.in ${CMAKE_BINARY_DIR}/tessary.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/tessary.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

install(EXPORT tessaryTargets NAMESPACE tessary:: DESTINATION ${TSY_INSTALL_CMAKEDIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/tessaryConfig.cmake.in
  ${CMAKE_BINARY_DIR}/tessaryConfig.cmake
  INSTALL_DESTINATION ${TSY_INSTALL_CMAKEDIR}
  PATH_VARS CMAKE_INSTALL_INCLUDEDIR TSY_INSTALL_DATADIR)
# 0.x releases promise nothing across minor versions.
write_basic_package_version_file(${CMAKE_BINARY_DIR}/tessaryConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_BINARY_DIR}/tessaryConfig.cmake ${CMAKE_BINARY_DIR}/tessaryConfigVersion.cmake
  DESTINATION ${TSY_INSTALL_CMAKEDIR})

# Data: brush presets with the grain, shape and image scripts they name, and
# the example paint script and Lua filters.
install(FILES ${CMAKE_SOURCE_DIR}/data/brushes.txt DESTINATION ${TSY_INSTALL_DATADIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/grains ${CMAKE_SOURCE_DIR}/data/scripts ${CMAKE_SOURCE_DIR}/data/shapes
  DESTINATION ${TSY_INSTALL_DATADIR})
install(FILES ${CMAKE_SOURCE_DIR}/examples/landscape.srp DESTINATION ${TSY_INSTALL_DATADIR}/examples)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/lua DESTINATION ${TSY_INSTALL_DATADIR}/examples)

# Documentation and the guide's examples.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The reference host finds the library next to itself (../lib...) wherever
# the tree is installed, and its data under ../share/tessary.
if(TARGET tessary_app)
  file(RELATIVE_PATH TSY_BIN_TO_LIB /${CMAKE_INSTALL_BINDIR} /${CMAKE_INSTALL_LIBDIR})
  set_target_properties(tessary_app PROPERTIES INSTALL_RPATH "$ORIGIN/${TSY_BIN_TO_LIB}")
  install(TARGETS tessary_app RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# The install test: install into a temporary prefix and build an outside
# host against it with pkg-config and with find_package.
if(TSY_BUILD_TESTS)
  find_program(TSY_PKG_CONFIG NAMES pkg-config pkgconf REQUIRED)
  set(TSY_HOST_EXTRA_FLAGS "")
  if(TSY_SANITIZE)
    set(TSY_HOST_EXTRA_FLAGS "-fsanitize=address,undefined")
  elseif(TSY_TSAN)
    set(TSY_HOST_EXTRA_FLAGS "-fsanitize=thread")
  endif()
  add_test(NAME install_and_build_outside_host
    COMMAND ${CMAKE_COMMAND} -DBINARY_DIR=${CMAKE_BINARY_DIR} -DWORK=${CMAKE_BINARY_DIR}/install-test
      -DHOST_SOURCE=${CMAKE_SOURCE_DIR}/docs/examples/paint_dab.c -DHOST_PROJECT=${CMAKE_SOURCE_DIR}/tests/install
      -DC_COMPILER=${CMAKE_C_COMPILER} -DPKG_CONFIG=${TSY_PKG_CONFIG} "-DEXTRA_FLAGS=${TSY_HOST_EXTRA_FLAGS}"
      -P ${CMAKE_CURRENT_LIST_DIR}/install_test.cmake)
  set_tests_properties(install_and_build_outside_host PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE)
endif()
