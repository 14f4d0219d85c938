# Included by this folder's CMakeLists.txt: the database store part of lyr_db.
target_sources(lyr_db PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/databasefile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dbdatabase.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dblink.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dbobjectfactory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dbtable.cpp
  ${CMAKE_CURRENT_LIST_DIR}/defaultclasses.cpp
  ${CMAKE_CURRENT_LIST_DIR}/enginehooks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jsonlayout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/populate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/snapshot.cpp
  ${CMAKE_CURRENT_LIST_DIR}/storedpropertyfactory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/valueencodings.cpp)
