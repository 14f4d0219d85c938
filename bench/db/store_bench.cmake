# Included by this folder's CMakeLists.txt.
lyr_add_benchmark(db_store_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/store_bench.cpp LIBS lyr_db)
