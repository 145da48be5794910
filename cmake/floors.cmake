# The floors of src/, held by the compiler and the linker (docs/architecture.md, "How the
# build holds the floors"). Each folder's library is declared with player_floor(<folder>),
# lowest first: the folders declared before a folder are the ones below it.
#
# - Includes. A folder compiles with an include root of its own, made here at configure
#   time, that holds links to itself and the folders below it and nothing else, so
#   "scene/scene.h" is not found from a folder below the scene. And since a quoted name is
#   also looked up beside the including file ("../scene/scene.h"), and macros, symlinks and
#   relay headers can reach any file, every compile of the folder runs through
#   cmake/floor_compile.sh, which reads the compiler's own list of the files it opened and
#   fails the compile on a file of a folder above.
# - Calls. player_floor_link_checks() links each library whole into a program of its own,
#   link_check_<folder>, with only what it links itself (an undefined call upward fails to
#   link), and runs cmake/floor_link_check.sh on all the libraries: a weak or undefined
#   symbol of a folder that a folder above defines fails the build too.
#
# PLAYER_FLOOR_SOURCE_ROOT is the folder that holds the folders (default: <source>/src).
if(NOT DEFINED PLAYER_FLOOR_SOURCE_ROOT)
  set(PLAYER_FLOOR_SOURCE_ROOT ${CMAKE_SOURCE_DIR}/src)
endif()
set(PLAYER_FLOOR_SCRIPTS ${CMAKE_CURRENT_LIST_DIR})
set_property(GLOBAL PROPERTY PLAYER_FLOORS "")

# player_floor(<folder>): the library target <folder>, of the source folder of that name,
# gets its include root and its checked compile. The include root is private: what links
# the libraries (the player, tools, tests) names the source root itself.
function(player_floor folder)
  get_property(below GLOBAL PROPERTY PLAYER_FLOORS)
  set(reach ${below} ${folder})
  set(root ${CMAKE_BINARY_DIR}/floors/${folder})
  file(MAKE_DIRECTORY ${root})
  # A link left from an earlier order of the floors goes.
  file(GLOB present LIST_DIRECTORIES true RELATIVE ${root} ${root}/*)
  foreach(name IN LISTS present)
    if(NOT name IN_LIST reach)
      file(REMOVE ${root}/${name})
    endif()
  endforeach()
  foreach(reached IN LISTS reach)
    file(CREATE_LINK ${PLAYER_FLOOR_SOURCE_ROOT}/${reached} ${root}/${reached} SYMBOLIC)
  endforeach()
  target_include_directories(${folder} PRIVATE ${root})
  foreach(lang CXX C)
    set(checked bash ${PLAYER_FLOOR_SCRIPTS}/floor_compile.sh ${PLAYER_FLOOR_SOURCE_ROOT} ${folder} ${reach} --)
    get_target_property(launcher ${folder} ${lang}_COMPILER_LAUNCHER)
    if(launcher)
      list(APPEND checked ${launcher})
    endif()
    set_target_properties(${folder} PROPERTIES ${lang}_COMPILER_LAUNCHER "${checked}")
  endforeach()
  set_property(GLOBAL APPEND PROPERTY PLAYER_FLOORS ${folder})
endfunction()

# player_floor_link_checks(): the link checks of every folder declared so far.
function(player_floor_link_checks)
  get_property(floors GLOBAL PROPERTY PLAYER_FLOORS)
  set(libraries "")
  foreach(folder IN LISTS floors)
    add_executable(link_check_${folder} ${PLAYER_FLOOR_SCRIPTS}/link_check_main.cpp)
    target_link_libraries(link_check_${folder} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${folder}>")
    list(APPEND libraries $<TARGET_FILE:${folder}>)
  endforeach()
  set(stamp ${CMAKE_BINARY_DIR}/floors/link_check_upward.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND bash ${PLAYER_FLOOR_SCRIPTS}/floor_link_check.sh ${CMAKE_NM} ${libraries}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${floors} ${PLAYER_FLOOR_SCRIPTS}/floor_link_check.sh
    COMMENT "Checking that no library reaches a folder above it"
    VERBATIM)
  add_custom_target(link_check_upward ALL DEPENDS ${stamp})
endfunction()
