# The engine end to end on volume images (bench/engine-bench runs it).
add_executable(engine_bench ${CMAKE_CURRENT_SOURCE_DIR}/EngineBench.cpp)
target_link_libraries(engine_bench PRIVATE kw_engine)
