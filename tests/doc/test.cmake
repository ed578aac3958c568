# The document tests' helper that runs raw SQL on a document (to shape older or user-modified
# documents) is shared rather than copied.
target_sources(${VENTREL_TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/tests/document/document_test_support.cpp)
target_compile_definitions(${VENTREL_TEST_TARGET} PRIVATE VENTREL_TEST_VERSION="${PROJECT_VERSION}")
