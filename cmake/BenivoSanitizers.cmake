# Whole-build sanitizers and the fuzz targets' instrumentation.
#
# BV_SANITIZE (e.g. "address,undefined") compiles and links every target of the build with
# those sanitizers, stopping at the first report. BV_FUZZ builds the libFuzzer targets of
# fuzz/ (clang only); it instruments the whole build for coverage and, unless BV_SANITIZE
# says otherwise, with the address and undefined-behaviour sanitizers.
set(BV_SANITIZE "" CACHE STRING "Sanitizers for the whole build, e.g. address,undefined (empty: none)")
option(BV_FUZZ "Build the libFuzzer targets in fuzz/ (clang; implies BV_SANITIZE=address,undefined)" OFF)

if(BV_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "BV_FUZZ needs clang (configure with CC=clang CXX=clang++, as `make fuzz` does)")
  endif()
  if(BV_SANITIZE STREQUAL "")
    set(BV_SANITIZE "address,undefined" CACHE STRING "" FORCE)
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

if(NOT BV_SANITIZE STREQUAL "")
  add_compile_options(-fsanitize=${BV_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${BV_SANITIZE})
endif()
