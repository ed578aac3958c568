# The decoder is checked against frames written by the generator's own writer (compiled in here) and
# against the generator tool itself.
add_dependencies(${VENTREL_TEST_TARGET} ventrel-tdf-generator)
target_sources(${VENTREL_TEST_TARGET} PRIVATE
  ${CMAKE_SOURCE_DIR}/tools/tdf_generator/frame_encoder.cpp
  ${CMAKE_SOURCE_DIR}/tools/tdf_generator/tdf_writer.cpp
  ${CMAKE_SOURCE_DIR}/tools/tdf_generator/synthetic_run.cpp)
