# Installs the build tree into a fresh prefix under WORK, then builds the C
# host HOST_SOURCE against that prefix twice (through pkg-config and through
# find_package) and runs both programs. Run with cmake -P; variables:
# BINARY_DIR, WORK, HOST_SOURCE, HOST_PROJECT, C_COMPILER, PKG_CONFIG,
# EXTRA_FLAGS (sanitizer flags the host needs to load a sanitized library).
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    string(REPLACE ";" " " line "${ARGN}")
    message(FATAL_ERROR "failed (${rc}): ${line}\n${out}\n${err}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK})
set(prefix ${WORK}/prefix)
run(${CMAKE_COMMAND} --install ${BINARY_DIR} --prefix ${prefix})

# What a host developer finds there.
file(GLOB_RECURSE pc ${prefix}/*/tessary.pc)
file(GLOB_RECURSE so_links ${prefix}/*/libtessary.so*)
file(GLOB_RECURSE config ${prefix}/*/tessaryConfig.cmake)
list(LENGTH so_links n_links)
foreach(f include/tessary.h include/tessary_platform.h bin/tessary share/tessary/brushes.txt)
  if(NOT EXISTS ${prefix}/${f})
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()
if(NOT pc OR NOT config OR NOT n_links EQUAL 3)
  message(FATAL_ERROR "missing pkg-config file, CMake package or library links: ${pc} ${config} ${so_links}")
endif()

# 1. pkg-config
get_filename_component(pcdir ${pc} DIRECTORY)
set(ENV{PKG_CONFIG_PATH} ${pcdir})
run(${PKG_CONFIG} --cflags tessary)
string(STRIP "${run_output}" cflags)
run(${PKG_CONFIG} --libs tessary)
string(STRIP "${run_output}" libs)
run(${PKG_CONFIG} --variable=libdir tessary)
string(STRIP "${run_output}" libdir)
separate_arguments(cflags UNIX_COMMAND "${cflags}")
separate_arguments(libs UNIX_COMMAND "${libs}")
separate_arguments(extra UNIX_COMMAND "${EXTRA_FLAGS}")
run(${C_COMPILER} -std=c99 -Wall -Wextra -Werror ${extra} ${cflags} ${HOST_SOURCE} ${libs} -Wl,-rpath,${libdir}
    -o ${WORK}/host_pkgconfig)
run(${WORK}/host_pkgconfig)
message(STATUS "pkg-config host: ${run_output}")

# 2. find_package
run(${CMAKE_COMMAND} -S ${HOST_PROJECT} -B ${WORK}/find_package -DCMAKE_PREFIX_PATH=${prefix}
    -DCMAKE_C_COMPILER=${C_COMPILER} -DHOST_SOURCE=${HOST_SOURCE} "-DCMAKE_C_FLAGS=${EXTRA_FLAGS}"
    "-DCMAKE_EXE_LINKER_FLAGS=${EXTRA_FLAGS}")
run(${CMAKE_COMMAND} --build ${WORK}/find_package)
run(${WORK}/find_package/outside_host)
message(STATUS "find_package host: ${run_output}")

# 3. the installed reference host runs from its prefix and finds its data.
run(${prefix}/bin/tessary --help)
