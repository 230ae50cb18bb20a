# Included by donors/CMakeLists.txt (after the layers it needs exist). Doubles of the donor classes' neighbours (the host, the core's services, the SDK's donor
# registrations, the donors module's managers and the grants, memberships and donations
# modules), registered under their names until the real subsystems exist.
if(NOT TARGET bv_testing_host OR NOT TARGET qvapui OR NOT TARGET qvhelpers OR NOT TARGET benivo_utilities
   OR NOT TARGET platform_image)
  return()
endif()
add_library(bv_donor_modules STATIC "${CMAKE_CURRENT_LIST_DIR}/src/DonorHost.cpp")
target_include_directories(bv_donor_modules PUBLIC "${CMAKE_CURRENT_LIST_DIR}/include")
target_link_libraries(bv_donor_modules PUBLIC bv_testing_host benivo_procedures benivo_utilities benivo_datastore
                      qvapui qvhelpers platform_image platform_com)
bv_warnings(bv_donor_modules)
