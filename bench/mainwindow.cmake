# The skinned main window's repaints, list scrolling (idle and during a scan) and button hovers (a Windows program, run
# under Wine with a display).
if(WIN32)
  add_executable(main_window_bench ${CMAKE_CURRENT_SOURCE_DIR}/MainWindowBench.cpp
                 ${PROJECT_SOURCE_DIR}/src/app/res/kestrowin.rc)
  target_link_libraries(main_window_bench PRIVATE kw_app)
  # The tests' timer-message counter.
  target_include_directories(main_window_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests)
endif()
