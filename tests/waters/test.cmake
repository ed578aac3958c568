# The tests build their raw directories with the fixture tool.
add_dependencies(${VENTREL_TEST_TARGET} ventrel-fixture)
