# The store builder of ventrel-fixture is checked against the stand-in that reads its output.
add_dependencies(${VENTREL_TEST_TARGET} ventrel-fixture)
