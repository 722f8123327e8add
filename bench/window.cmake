# The main window's scan and recovery of one drive, beside the engine's alone (bench/window-bench).
if(WIN32)
  add_executable(window_bench ${CMAKE_CURRENT_SOURCE_DIR}/WindowBench.cpp ${PROJECT_SOURCE_DIR}/src/app/res/kestrowin.rc)
  target_link_libraries(window_bench PRIVATE kw_app)
endif()
