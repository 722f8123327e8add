kw_fuzz(engine_regex_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/RegExFuzz.cpp LIBS kw_engine
        CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/engine_regex_fuzz)
