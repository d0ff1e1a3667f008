# Painting a generated 500-field page to a screen image and to a 300-dpi printer image, beside
# plain QPainter drawing the same frames and texts.
add_executable(paint_bench ${CMAKE_CURRENT_LIST_DIR}/paint_bench.cpp)
target_link_libraries(paint_bench PRIVATE zeno_form_paint benchmark::benchmark)
