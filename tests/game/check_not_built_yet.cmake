# Checks that no C++ source of the repository holds "is not built yet", the text of the temporary bodies that the
# game core had until every operation was built.
#   cmake -DSOURCE_DIR=<repository> -P check_not_built_yet.cmake

set(sources "")
foreach(root game widgets sfx utils src jsglue plugins tests bench)
  file(GLOB_RECURSE found LIST_DIRECTORIES false
       "${SOURCE_DIR}/${root}/*.cpp" "${SOURCE_DIR}/${root}/*.h" "${SOURCE_DIR}/${root}/*.hpp"
       "${SOURCE_DIR}/${root}/*.c" "${SOURCE_DIR}/${root}/*.inl")
  list(APPEND sources ${found})
endforeach()

set(holders "")
foreach(source IN LISTS sources)
  file(STRINGS "${source}" lines REGEX "is not built yet")
  if(lines)
    file(RELATIVE_PATH path "${SOURCE_DIR}" "${source}")
    string(APPEND holders "\n  ${path}")
  endif()
endforeach()
if(holders)
  message(FATAL_ERROR "Sources that contain \"is not built yet\":${holders}")
endif()
list(LENGTH sources count)
message(STATUS "${count} sources checked")
