# Compiler settings for every target of the project, also when cipher/ is built alone: the
# language standard, the warnings (errors with VELANTRIX_WERROR) and the sanitizers
# (VELANTRIX_SANITIZE).
include_guard(GLOBAL)

option(VELANTRIX_WERROR "Treat compiler warnings as errors" OFF)
option(VELANTRIX_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
    set(CMAKE_BUILD_TYPE Release CACHE STRING "Build type" FORCE)
endif()

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)

add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion)
if(VELANTRIX_WERROR)
    add_compile_options(-Werror)
endif()
if(VELANTRIX_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()
