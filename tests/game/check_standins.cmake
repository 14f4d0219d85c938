# Checks that game/STANDINS.md names exactly the files of the stand-in list: every file of the list appears in it as
# a quoted path, and every source its table names is in the list.
#   cmake -DSOURCE_DIR=<repository> -DSTANDIN_SOURCES=<a|b|...> -P check_standins.cmake
# Entries of the list are relative to game/ or absolute.

file(READ "${SOURCE_DIR}/game/STANDINS.md" text)
string(REPLACE "|" ";" listed "${STANDIN_SOURCES}")

set(in_list "")
foreach(entry IN LISTS listed)
  if(NOT IS_ABSOLUTE "${entry}")
    set(entry "${SOURCE_DIR}/game/${entry}")
  endif()
  file(RELATIVE_PATH path "${SOURCE_DIR}" "${entry}")
  list(APPEND in_list "${path}")
endforeach()

set(problems "")
foreach(path IN LISTS in_list)
  string(FIND "${text}" "`${path}`" at)
  if(at EQUAL -1)
    string(APPEND problems "\n  ${path} is in ZELT_STANDIN_SOURCES but not in game/STANDINS.md")
  endif()
endforeach()

# The table's rows, one list element per line (list separators in the text made harmless first): the last column
# names the source.
string(REPLACE ";" "," lines "${text}")
string(REPLACE "[" "(" lines "${lines}")
string(REPLACE "]" ")" lines "${lines}")
string(REPLACE "\n" ";" lines "${lines}")
set(in_table "")
foreach(row IN LISTS lines)
  if(NOT row MATCHES "^\\|.*\\|[ ]*$")
    continue()
  endif()
  string(REGEX MATCH "\\|[^|]*\\|[ ]*$" source "${row}")
  string(REGEX MATCHALL "`[^`]+\\.cpp`" paths "${source}")
  foreach(quoted IN LISTS paths)
    string(REPLACE "`" "" path "${quoted}")
    list(APPEND in_table "${path}")
    list(FIND in_list "${path}" index)
    if(index EQUAL -1)
      string(APPEND problems "\n  ${path} is in the table of game/STANDINS.md but not in ZELT_STANDIN_SOURCES")
    endif()
  endforeach()
endforeach()
list(LENGTH in_table rows_found)
list(LENGTH in_list listed_count)
if(rows_found EQUAL 0 AND NOT listed_count EQUAL 0)
  string(APPEND problems "\n  no source found in the table of game/STANDINS.md")
endif()

if(problems)
  message(FATAL_ERROR "The stand-in list and game/STANDINS.md differ:${problems}")
endif()
list(LENGTH in_list count)
message(STATUS "${count} stand-in sources, ${rows_found} named in the table")
