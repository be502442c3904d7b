# The session over real loopback sockets: exchanges between test clients and a listener in
# the same thread, and peers that misbehave.
add_executable(test_exchanges
    ${CMAKE_CURRENT_LIST_DIR}/CTestClient.cpp ${CMAKE_CURRENT_LIST_DIR}/CTestClient.h
    ${CMAKE_CURRENT_LIST_DIR}/ExchangeFixture.cpp ${CMAKE_CURRENT_LIST_DIR}/ExchangeFixture.h
    ${CMAKE_CURRENT_LIST_DIR}/test_exchanges.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_badinput.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_chatservice.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_hostile.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_nameindex.cpp
    $<TARGET_OBJECTS:velinto_resources_en>)
target_link_libraries(test_exchanges PRIVATE velinto_service GTest::gtest Qt6::Test)
gtest_discover_tests(test_exchanges
    TEST_PREFIX "exchanges."
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "${VELINTO_TEST_ENV}" TIMEOUT 60)
