# velinto_test_module(<target> [PREFIX <prefix>] [GUI] [ENGLISH] [OWN_MAIN] [NO_PRETTY_VALUES]
#                     SOURCES <file>... [LIBS <lib>...] [PROPERTIES <prop> <value>...])
# A GoogleTest program linked with tests/support and registered with CTest test by test under
# "<prefix><suite>.<test>", on the offscreen platform with the test environment. GUI gives it
# the widget main, otherwise the core main (OWN_MAIN: a main among SOURCES); ENGLISH compiles
# in the English resource module.
function(velinto_test_module target)
    cmake_parse_arguments(ARG "GUI;ENGLISH;OWN_MAIN;NO_PRETTY_VALUES" "PREFIX" "SOURCES;LIBS;PROPERTIES"
                          ${ARGN})
    set(sources ${ARG_SOURCES})
    if(NOT ARG_OWN_MAIN)
        if(ARG_GUI)
            list(APPEND sources ${CMAKE_SOURCE_DIR}/tests/support/GuiMain.cpp)
        else()
            list(APPEND sources ${CMAKE_SOURCE_DIR}/tests/support/CoreMain.cpp)
        endif()
    endif()
    if(ARG_ENGLISH)
        list(APPEND sources $<TARGET_OBJECTS:velinto_resources_en>)
    endif()
    add_executable(${target} ${sources})
    target_link_libraries(${target} PRIVATE velinto_test_support ${ARG_LIBS} GTest::gtest)
    if(ARG_GUI)
        target_link_libraries(${target} PRIVATE velinto_test_support_gui Qt6::Widgets)
    endif()
    set(pretty)
    if(ARG_NO_PRETTY_VALUES)
        set(pretty NO_PRETTY_VALUES)
    endif()
    gtest_discover_tests(${target} ${pretty}
        TEST_PREFIX "${ARG_PREFIX}"
        DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "${VELINTO_TEST_ENV}" TIMEOUT 60 ${ARG_PROPERTIES})
endfunction()

# velinto_string_module(<target> ROOT <resource root> STRINGS "<id>\t<text>"...
#                       FILE_VARIABLE <var>)
# A resource module holding only a string table, built as <binary dir>/<target>/module.rcc
# (its path in <var>), to switch to in a test as the French module is switched to.
function(velinto_string_module target)
    cmake_parse_arguments(ARG "" "ROOT;FILE_VARIABLE" "STRINGS" ${ARGN})
    set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target})
    string(JOIN "\n" table ${ARG_STRINGS})
    file(WRITE ${dir}/strings.tsv "${table}\n")
    file(WRITE ${dir}/module.qrc
         "<RCC><qresource prefix=\"${ARG_ROOT}\"><file>strings.tsv</file></qresource></RCC>\n")
    qt_add_binary_resources(${target} ${dir}/module.qrc DESTINATION ${dir}/module.rcc)
    set(${ARG_FILE_VARIABLE} ${dir}/module.rcc PARENT_SCOPE)
endfunction()
