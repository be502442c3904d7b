# Wire record encoder and incremental decoder.
add_executable(test_codec ${CMAKE_CURRENT_LIST_DIR}/test_codec.cpp)
target_link_libraries(test_codec PRIVATE velinto_service GTest::gtest_main)
gtest_discover_tests(test_codec NO_PRETTY_VALUES PROPERTIES ENVIRONMENT "${VELINTO_TEST_ENV}")
