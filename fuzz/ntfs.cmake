# NTFS: one MFT record, the LZNT1 decoder. The engine sources they test are compiled into the
# target itself, so that libFuzzer builds instrument them for coverage.
set(kw_engine_src ${PROJECT_SOURCE_DIR}/src/engine)
kw_fuzz(ntfs_record SOURCES ${CMAKE_CURRENT_LIST_DIR}/ntfs_record_fuzz.cpp ${kw_engine_src}/MftRecord.cpp
        LIBS kw_engine CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/ntfs_record)
kw_fuzz(lznt1 SOURCES ${CMAKE_CURRENT_LIST_DIR}/lznt1_fuzz.cpp ${kw_engine_src}/Lznt1.cpp
        LIBS kw_engine CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/lznt1)
