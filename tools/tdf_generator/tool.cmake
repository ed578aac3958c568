# The generator writes frames with the decoder's own calibration converters, and reads JSON with Qt.
ventrel_link_modules(${VENTREL_TOOL_TARGET} timsdata json)
target_link_libraries(${VENTREL_TOOL_TARGET} PRIVATE Qt5::Core)
