# Included by this folder's CMakeLists.txt.
lyr_add_test(db_factories_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/factories_test.cpp LIBS lyr_db)
lyr_add_test(db_table_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/table_test.cpp LIBS lyr_db)
lyr_add_test(db_databasefile_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/databasefile_test.cpp LIBS lyr_db)
