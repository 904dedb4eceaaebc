# SPDX-License-Identifier: MIT
# Configures, builds and tests a project in a build tree of its own, so that its compiler and
# flags stay apart from the tree that runs it. Run as a test command:
#   cmake -DSOURCE=<dir> -DBINARY=<dir> -P NestedBuild.cmake -- <cmake options>...
# It builds and tests with as many jobs as the machine has cores.
# Fails with the first step that fails; the tests' output is shown for the failing ones.
foreach(required SOURCE BINARY)
    if(NOT DEFINED ${required})
        message(FATAL_ERROR "NestedBuild.cmake needs -D${required}=...")
    endif()
endforeach()

include(ProcessorCount)
ProcessorCount(JOBS)
if(JOBS EQUAL 0)
    set(JOBS 2)
endif()

set(options)
set(after_separator FALSE)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE ${last})
    if(after_separator)
        list(APPEND options "${CMAKE_ARGV${i}}")
    elseif(CMAKE_ARGV${i} STREQUAL "--")
        set(after_separator TRUE)
    endif()
endforeach()

function(step what)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${what} failed (${status}) in ${BINARY}")
    endif()
endfunction()

step(configure ${CMAKE_COMMAND} -S ${SOURCE} -B ${BINARY} ${options})
step(build ${CMAKE_COMMAND} --build ${BINARY} -j ${JOBS})
step(tests ${CMAKE_CTEST_COMMAND} --test-dir ${BINARY} -j ${JOBS} --output-on-failure)
