# The install tree's pages (included by BenivoTargets.cmake; a script of its own, so that the
# check can be run with cmake -P).

# bv_install_page(source destination): copies a page (or a script, style sheet, picture or
# definition) into the install tree at configure time. Several folders install into one cache
# folder, so each destination is claimed once: a second file installed at a destination
# already claimed by another source would silently replace the first one's page, and stops
# the configure instead, naming both. The same source installed there again is no conflict.
function(bv_install_page source destination)
  get_filename_component(source "${source}" ABSOLUTE)
  get_filename_component(destination "${destination}" ABSOLUTE)
  string(MD5 key "${destination}")
  get_property(claimed GLOBAL PROPERTY "BV_PAGE_${key}")
  if(claimed AND NOT claimed STREQUAL source)
    message(FATAL_ERROR "two files are installed as ${destination}:\n  ${claimed}\n  ${source}\n"
                        "give one of them another name or folder")
  endif()
  set_property(GLOBAL PROPERTY "BV_PAGE_${key}" "${source}")
  configure_file("${source}" "${destination}" COPYONLY)
endfunction()
