# SPDX-License-Identifier: MIT
# The switches for the tests and the benchmarks, and how a test program is declared. Included by
# the project and by cipher/ built on its own, so that each switch is declared once.
include_guard(GLOBAL)

option(BUILD_TESTING "Build the tests" ON)
option(VELANTRIX_BENCHMARKS "Build the benchmarks (the cipher's needs Google Benchmark)" ON)
enable_testing()

# add_unit_test(NAME program SOURCES file... LIBS target... [GTEST [PREFIX prefix]]
#               [TEST_NAME name] [X_SERVER])
# A test program built from its sources and linked with LIBS. With GTEST it is a GoogleTest
# program whose tests ctest finds one by one, each name after PREFIX; without, a QtTest program
# run as one test (named TEST_NAME, or like the program) on Qt's headless platform, or with
# X_SERVER on an X server of its own, as on a desktop.
function(add_unit_test)
    cmake_parse_arguments(arg "GTEST;X_SERVER" "NAME;PREFIX;TEST_NAME" "SOURCES;LIBS" ${ARGN})
    add_executable(${arg_NAME} ${arg_SOURCES})
    if(arg_GTEST)
        find_package(GTest REQUIRED)
        include(GoogleTest)
        target_link_libraries(${arg_NAME} PRIVATE ${arg_LIBS} GTest::gtest_main)
        if(arg_PREFIX)
            gtest_discover_tests(${arg_NAME} TEST_PREFIX ${arg_PREFIX})
        else()
            gtest_discover_tests(${arg_NAME})
        endif()
    else()
        if(NOT arg_TEST_NAME)
            set(arg_TEST_NAME ${arg_NAME})
        endif()
        set_target_properties(${arg_NAME} PROPERTIES AUTOMOC ON)
        target_link_libraries(${arg_NAME} PRIVATE ${arg_LIBS})
        if(arg_X_SERVER)
            add_test(NAME ${arg_TEST_NAME}
                COMMAND ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../testing/on_x_server.sh
                    $<TARGET_FILE:${arg_NAME}>)
        else()
            add_test(NAME ${arg_TEST_NAME} COMMAND ${arg_NAME})
            set_tests_properties(${arg_TEST_NAME} PROPERTIES ENVIRONMENT
                "QT_QPA_PLATFORM=offscreen")
        endif()
    endif()
endfunction()
