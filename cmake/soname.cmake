# player_library_soname(<variable> <library file name> <paths>): the SONAME that the shared
# library named <library file name> (e.g. libcurl.so) among <paths> (a pkg-config module's
# <PREFIX>_LINK_LIBRARIES) records, read with readelf; configuring stops when there is none.
# The player opens such libraries by this name at run time, so an upgrade of the library
# that changes its major version shows at the next configure instead of at run time.
function(player_library_soname variable file_name)
  set(found "")
  foreach(path IN LISTS ARGN)
    get_filename_component(name ${path} NAME)
    if(name STREQUAL file_name)
      set(found ${path})
    endif()
  endforeach()
  if(NOT found)
    message(FATAL_ERROR "${file_name} is not among the libraries pkg-config names: ${ARGN}")
  endif()
  execute_process(COMMAND ${CMAKE_READELF} -d ${found} OUTPUT_VARIABLE dynamic RESULT_VARIABLE failed)
  string(REGEX MATCH "Library soname: \\[([^]]+)\\]" line "${dynamic}")
  if(failed OR NOT CMAKE_MATCH_1)
    message(FATAL_ERROR "no SONAME found in ${found}")
  endif()
  set(${variable} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()
