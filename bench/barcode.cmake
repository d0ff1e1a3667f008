# Page barcodes: our PDF417 encoder beside libzint on the same records; the per-page work (page
# text, bzip2 -9, records, two symbols) beside bzip2 alone; a landscape page's PDF with and
# without its three symbols.
if(TARGET zeno_print)
    find_path(ZINT_INCLUDE_DIR zint.h REQUIRED)
    find_library(ZINT_LIBRARY zint REQUIRED)
    add_executable(barcode_bench ${CMAKE_CURRENT_LIST_DIR}/barcode_bench.cpp)
    target_include_directories(barcode_bench PRIVATE ${ZINT_INCLUDE_DIR})
    target_compile_definitions(barcode_bench PRIVATE
        ZENO_PRINT_FIXTURES="${PROJECT_SOURCE_DIR}/tests/print/fixtures")
    target_link_libraries(barcode_bench PRIVATE zeno_print ${ZINT_LIBRARY} benchmark::benchmark)
endif()
