# The tests write their raw files with the fixture tool.
add_dependencies(${VENTREL_TEST_TARGET} ventrel-fixture)
