# The benchmark writes its document with the exporter, and the bare loop encodes with the same base64
# routine as ventrel-doc, so the ratio measures everything else the export does.
ventrel_link_modules(${VENTREL_BENCH_TARGET} document)
target_sources(${VENTREL_BENCH_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/tools/doc/base64.cpp)
target_link_libraries(${VENTREL_BENCH_TARGET} PRIVATE SQLite::SQLite3)
add_dependencies(${VENTREL_BENCH_TARGET} ventrel-doc)
