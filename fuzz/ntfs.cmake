# NTFS: one MFT record, the LZNT1 decoder.
kw_fuzz(ntfs_record SOURCES ${CMAKE_CURRENT_LIST_DIR}/ntfs_record_fuzz.cpp LIBS kw_engine CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/ntfs_record)
kw_fuzz(lznt1 SOURCES ${CMAKE_CURRENT_LIST_DIR}/lznt1_fuzz.cpp LIBS kw_engine CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/lznt1)
# The scanner over a whole volume image (written to a temporary file behind drive N:).
kw_fuzz(ntfs_volume SOURCES ${CMAKE_CURRENT_LIST_DIR}/ntfs_volume_fuzz.cpp LIBS kw_engine CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/ntfs_volume)
target_include_directories(ntfs_volume PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_compile_definitions(ntfs_volume PRIVATE KW_BINARY_DIR="${PROJECT_BINARY_DIR}")
