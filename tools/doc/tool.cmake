# ventrel-doc reads LC/MS documents with the sqlite3 C library (no converter code), compresses binary
# arrays with zlib and installs next to ventrel.
find_package(ZLIB REQUIRED)
target_link_libraries(${VENTREL_TOOL_TARGET} PRIVATE SQLite::SQLite3 ZLIB::ZLIB Qt5::Core)
target_compile_definitions(${VENTREL_TOOL_TARGET} PRIVATE VENTREL_VERSION="${PROJECT_VERSION}")
install(TARGETS ${VENTREL_TOOL_TARGET} RUNTIME DESTINATION bin)
