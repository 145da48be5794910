# PLAYER_TEST_PRELOAD: "LD_PRELOAD=..." for the test runs of a clang sanitizer build, else empty.
# The kit's stop unloads the graphics stack (dispatch library, vendor library, driver); what
# the driver keeps for the process is then reported by clang's leak checker as allocated in
# an unnamed library, which tests/lsan.supp cannot match (GCC's runtime reports nothing
# there). The test runs keep the stack loaded, so such reports name the library.
set(PLAYER_TEST_PRELOAD "")
if(PLAYER_SANITIZE AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  set(kit_driver_libraries "")
  # By the names they are opened by (the libraries by name, the driver by its path): a
  # library preloaded under another name gets that name added when it is opened, in a record
  # the leak checker cannot see the owner of.
  foreach(name libEGL.so.1 libEGL_mesa.so.0 libglapi.so.0)
    find_file(kit_driver_${name} ${name} PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE} /usr/lib /lib
              NO_DEFAULT_PATH)
    if(kit_driver_${name})
      list(APPEND kit_driver_libraries ${name})
    endif()
  endforeach()
  file(GLOB kit_drivers /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/dri/swrast_dri.so /usr/lib/dri/swrast_dri.so)
  list(APPEND kit_driver_libraries ${kit_drivers})
  if(kit_driver_libraries)
    list(JOIN kit_driver_libraries ":" kit_driver_path)
    set(PLAYER_TEST_PRELOAD "LD_PRELOAD=${kit_driver_path}")
  endif()
endif()
