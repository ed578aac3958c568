# The fuzz targets are compiled in here as ordinary code (g++, no libFuzzer): each registers its entry,
# and the test feeds it every file of its seed corpus.
file(GLOB fuzz_sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/fuzz/*.cpp")
target_sources(${VENTREL_TEST_TARGET} PRIVATE ${fuzz_sources})
