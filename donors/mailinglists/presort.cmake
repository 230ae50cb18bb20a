# The presort's labelling lists, installed in the cache's "lists" folder where the mailing job
# loads them; the trays' and barcodes' tests; the trays' benchmark (make bench).
file(GLOB BV_PRESORT_LISTS CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/lists/mailing-*.xml")
foreach(f ${BV_PRESORT_LISTS})
  get_filename_component(name "${f}" NAME)
  configure_file("${f}" "${BV_APP_DIR}/Cache/lists/${name}" COPYONLY)
endforeach()

if(TARGET platform_xml)
  bv_add_test(donors_presort_test SOURCES tests/presort_test.cpp LIBS donors_mailinglists platform_xml)
  target_include_directories(donors_presort_test PRIVATE "${CMAKE_SOURCE_DIR}/testing/include")
  target_compile_definitions(donors_presort_test PRIVATE BV_PRESORT_LISTS="${CMAKE_CURRENT_SOURCE_DIR}/lists")
endif()
bv_add_benchmark(donors_presort_bench SOURCES bench/presort_bench.cpp LIBS donors_mailinglists)
if(TARGET donors_presort_bench)
  target_include_directories(donors_presort_bench PRIVATE "${CMAKE_SOURCE_DIR}/testing/include")
endif()
