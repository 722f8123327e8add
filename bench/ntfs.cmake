# The NTFS scan, read-back and LZNT1 at scale, over a hand-made volume (the test builders are
# compiled in).
add_executable(engine_ntfs_bench ${CMAKE_CURRENT_LIST_DIR}/NtfsBench.cpp
               ${PROJECT_SOURCE_DIR}/tests/support/NtfsImageBuilder.cpp
               ${PROJECT_SOURCE_DIR}/tests/support/MftRecordBuilder.cpp
               ${PROJECT_SOURCE_DIR}/tests/support/Lznt1Writer.cpp)
target_include_directories(engine_ntfs_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_compile_definitions(engine_ntfs_bench PRIVATE KW_BINARY_DIR="${PROJECT_BINARY_DIR}")
target_link_libraries(engine_ntfs_bench PRIVATE kw_engine)
