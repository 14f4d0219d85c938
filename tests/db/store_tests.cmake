# Included by this folder's CMakeLists.txt.
lyr_add_test(db_factories_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/factories_test.cpp LIBS lyr_db)
lyr_add_test(db_table_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/table_test.cpp LIBS lyr_db)
lyr_add_test(db_databasefile_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/databasefile_test.cpp LIBS lyr_db)
lyr_add_test(db_snapshot_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/snapshot_test.cpp LIBS lyr_db)
lyr_add_test(db_populate_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/populate_test.cpp LIBS lyr_db)
lyr_add_test(db_link_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/link_test.cpp LIBS lyr_db)
lyr_add_test(db_valueencodings_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/valueencodings_test.cpp LIBS lyr_db)
