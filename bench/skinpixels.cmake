# The skin's pixel layer over a full-screen picture: blends, key-colour copies, gradients.
add_executable(skin_pixel_bench ${CMAKE_CURRENT_SOURCE_DIR}/SkinPixelBench.cpp)
target_link_libraries(skin_pixel_bench PRIVATE kw_skin_core)
