kw_fuzz(engine_fat_boot_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/FatBootFuzz.cpp LIBS kw_engine
        CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/engine_fat_boot_fuzz)
kw_fuzz(engine_fat_walk_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/FatWalkFuzz.cpp LIBS kw_engine
        CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/engine_fat_walk_fuzz)
target_include_directories(engine_fat_walk_fuzz PRIVATE ${PROJECT_SOURCE_DIR}/tests)
