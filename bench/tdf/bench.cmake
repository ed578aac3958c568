ventrel_link_modules(${VENTREL_BENCH_TARGET} document)
target_link_libraries(${VENTREL_BENCH_TARGET} PRIVATE SQLite::SQLite3)
