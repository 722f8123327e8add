kw_fuzz(skin_options_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/SkinOptionsFuzz.cpp LIBS kw_skin_core
        CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/skin_options_fuzz)
