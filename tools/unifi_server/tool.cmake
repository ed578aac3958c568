# The test server encodes spectra with the reader's own generated message classes and serves them with
# Qt's TCP server.
ventrel_link_modules(${VENTREL_TOOL_TARGET} unifi)
target_link_libraries(${VENTREL_TOOL_TARGET} PRIVATE Qt5::Core Qt5::Network)
