# A Debian package of the install: cpack -G DEB (in the build folder).
set(CPACK_PACKAGE_NAME tessary)
set(CPACK_PACKAGE_VENDOR "tessary developers")
set(CPACK_PACKAGE_CONTACT "tessary developers <tessary@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Painting engine with a flat C interface, its headers and reference host")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION libs)
# Run-time dependencies (libpng, libjpeg, Lua, OpenMP ...) come from the
# binaries themselves.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
include(CPack)

# The package builds and holds what a host developer needs.
find_program(TSY_DPKG_DEB dpkg-deb)
if(TSY_BUILD_TESTS AND TSY_DPKG_DEB AND NOT (TSY_SANITIZE OR TSY_TSAN))
  add_test(NAME deb_package_contents
    COMMAND ${CMAKE_COMMAND} -DBINARY_DIR=${CMAKE_BINARY_DIR} -DWORK=${CMAKE_BINARY_DIR}/deb-test
      -DCPACK=${CMAKE_CPACK_COMMAND} -DDPKG_DEB=${TSY_DPKG_DEB} -P ${CMAKE_CURRENT_LIST_DIR}/deb_test.cmake)
  set_tests_properties(deb_package_contents PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE)
endif()
