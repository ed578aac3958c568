# Some acquisitions are written with the fixture tool, as users write them.
add_dependencies(${VENTREL_TEST_TARGET} ventrel-fixture)
