# Builds the Debian package of the build tree into WORK, checks that it holds
# the library, its links and the headers, unpacks it and runs the reference
# host from the unpacked tree. Run with cmake -P; variables: BINARY_DIR,
# WORK, CPACK, DPKG_DEB.
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    string(REPLACE ";" " " line "${ARGN}")
    message(FATAL_ERROR "failed (${rc}): ${line}\n${out}\n${err}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK})
run(${CPACK} -G DEB --config ${BINARY_DIR}/CPackConfig.cmake -B ${WORK})
file(GLOB deb ${WORK}/*.deb)
list(LENGTH deb n)
if(NOT n EQUAL 1)
  message(FATAL_ERROR "expected one .deb in ${WORK}, found: ${deb}")
endif()
run(${DPKG_DEB} -c ${deb})
set(contents "${run_output}")
foreach(entry usr/lib/libtessary.so.0.1.0 "usr/lib/libtessary.so.0 -> " "usr/lib/libtessary.so -> "
        usr/include/tessary.h usr/include/tessary_platform.h usr/lib/pkgconfig/tessary.pc
        usr/lib/cmake/tessary/tessaryConfig.cmake usr/bin/tessary usr/share/tessary/brushes.txt)
  string(FIND "${contents}" "./${entry}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the package lacks ${entry}:\n${contents}")
  endif()
endforeach()
run(${DPKG_DEB} -f ${deb} Depends)
message(STATUS "Depends: ${run_output}")

run(${DPKG_DEB} -x ${deb} ${WORK}/root)
run(${WORK}/root/usr/bin/tessary --help)
