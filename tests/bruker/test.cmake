# The reader is checked on acquisitions written by the generator's own writer (compiled in here), and
# its results are read back from LC/MS documents written by the exporter.
add_dependencies(${VENTREL_TEST_TARGET} ventrel-tdf-generator)
target_sources(${VENTREL_TEST_TARGET} PRIVATE
  ${CMAKE_SOURCE_DIR}/tools/tdf_generator/frame_encoder.cpp
  ${CMAKE_SOURCE_DIR}/tools/tdf_generator/tdf_writer.cpp
  ${CMAKE_SOURCE_DIR}/tools/tdf_generator/synthetic_run.cpp)
ventrel_link_modules(${VENTREL_TEST_TARGET} document)
