# The real-file tests read the gzip-compressed vendor references of tests/data/thermo.
find_package(ZLIB REQUIRED)
target_link_libraries(${VENTREL_TEST_TARGET} PRIVATE ZLIB::ZLIB)
