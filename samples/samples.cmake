# The Waters MSe sample of the README is generated data: the build writes samples/waters-mse.raw from
# its JSON description with ventrel-fixture, so it exists wherever ventrel is built, and it is
# rewritten whenever the description changes. Building ventrel builds the sample too.
set(waters_sample_description ${CMAKE_SOURCE_DIR}/samples/waters-mse.json)
set(waters_sample_directory ${CMAKE_SOURCE_DIR}/samples/waters-mse.raw)
add_custom_command(
  OUTPUT ${waters_sample_directory}/ventrel-masslynx.sqlite
  COMMAND ventrel-fixture masslynx ${waters_sample_description} ${waters_sample_directory}
  DEPENDS ${waters_sample_description} ventrel-fixture
  COMMENT "Writing the Waters sample samples/waters-mse.raw"
  VERBATIM)
add_custom_target(samples ALL DEPENDS ${waters_sample_directory}/ventrel-masslynx.sqlite)
add_dependencies(ventrel samples)
