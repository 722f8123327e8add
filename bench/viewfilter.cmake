# The found-files view: filtering and serving rows at the scale of a large volume.
add_executable(engine_viewfilter_bench ${CMAKE_CURRENT_SOURCE_DIR}/ViewFilterBench.cpp)
target_link_libraries(engine_viewfilter_bench PRIVATE kw_engine)
