# Loading skin folders (a Windows program, run under Wine with a display): a large Options.dat,
# skins that cost the most per byte, and the main window's start with each as the program's skin.
if(WIN32)
  add_executable(skin_load_bench ${CMAKE_CURRENT_SOURCE_DIR}/SkinLoadBench.cpp ${PROJECT_SOURCE_DIR}/src/app/res/kestrowin.rc)
  target_link_libraries(skin_load_bench PRIVATE kw_app)
endif()
