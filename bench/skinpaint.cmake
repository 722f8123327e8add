# The skin painters at window sizes (a Windows program, run under Wine): a nine-part image
# stretched and tiled to 800 x 600, a texture tiled over 1920 x 1080, a section with its
# gradient and border.
if(WIN32)
  add_executable(skin_paint_bench ${CMAKE_CURRENT_SOURCE_DIR}/SkinPaintBench.cpp)
  target_link_libraries(skin_paint_bench PRIVATE kw_skin)
endif()
