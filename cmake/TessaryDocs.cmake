# The guide's C examples (docs/examples/*.c) are built against the library
# like any outside host and run as tests, so they stay true to the header.
if(TSY_BUILD_TESTS)
  file(GLOB TSY_DOC_EXAMPLES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/examples/*.c)
  set(TSY_DOC_EXAMPLE_RUN_DIR ${CMAKE_BINARY_DIR}/doc-examples)
  file(MAKE_DIRECTORY ${TSY_DOC_EXAMPLE_RUN_DIR})
  foreach(src ${TSY_DOC_EXAMPLES})
    get_filename_component(name ${src} NAME_WE)
    add_executable(doc_example_${name} ${src})
    target_link_libraries(doc_example_${name} PRIVATE tessary::tessary)
    target_compile_options(doc_example_${name} PRIVATE -std=c99 -pedantic -Werror)
    set_target_properties(doc_example_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${TSY_DOC_EXAMPLE_RUN_DIR})
    add_test(NAME doc_example_${name} COMMAND doc_example_${name} ${CMAKE_SOURCE_DIR}
      WORKING_DIRECTORY ${TSY_DOC_EXAMPLE_RUN_DIR})
  endforeach()
endif()
