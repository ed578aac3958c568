# The client is checked against the stand-in UNIFI server.
add_dependencies(${VENTREL_TEST_TARGET} ventrel-unifi-server)
