# Shared build settings for every target of the project.

# clang's pedantic mode also flags a variadic macro given no variable argument, as Qt's QSKIP is used.
set(ZELK_WARNINGS -Wall -Wextra -Wpedantic -Wno-unused-parameter
    $<$<CXX_COMPILER_ID:Clang>:-Wno-gnu-zero-variadic-macro-arguments>)

# Precompiled Qt headers: one precompiled header of Qt Core's and the standard library's headers, made once
# with the product's options (zelk_pch, below) and reused by every target of three sources or more. A target
# of one or two sources gains nothing from it, so it gets none.
function(zelk_precompile target)
    get_target_property(sources ${target} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.(cpp|cc)$")
    list(LENGTH sources count)
    if(count LESS 3)
        return()
    endif()
    target_precompile_headers(${target} REUSE_FROM zelk_pch)
endfunction()

function(zelk_target target)
    target_compile_options(${target} PRIVATE ${ZELK_WARNINGS})
    zelk_precompile(${target})
endfunction()

# A test program's own code is compiled with light optimisation: about a third less time than -O2, while the
# product's libraries it links keep the build type's options.
set(ZELK_TEST_OPTIMIZATION $<$<CONFIG:RelWithDebInfo,Release>:-O1>)

# Every test runs through this wrapper: a home and a temporary folder of its own, removed afterwards.
set(ZELK_TEST_RUNNER ${CMAKE_SOURCE_DIR}/tests/support/run-isolated)

# One QtTest program per source file tst_<name>.cpp, registered with CTest.
# GUI tests set QT_QPA_PLATFORM=offscreen themselves; it is set here as well.
function(zelk_add_tests)
    cmake_parse_arguments(ARG "" "PREFIX" "LIBS;EXTRA_SOURCES" ${ARGN})
    file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
    foreach(src ${tests})
        get_filename_component(name ${src} NAME_WE)
        set(target ${ARG_PREFIX}_${name})
        add_executable(${target} ${src} ${ARG_EXTRA_SOURCES})
        target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
        target_link_libraries(${target} PRIVATE Qt5::Test ${ARG_LIBS})
        target_compile_options(${target} PRIVATE ${ZELK_WARNINGS} ${ZELK_TEST_OPTIMIZATION})
        target_precompile_headers(${target} REUSE_FROM zelk_test_pch)
        # moc's output is included by the test's source: what automoc compiles beside it is empty.
        set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp
            PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
        add_test(NAME ${ARG_PREFIX}.${name} COMMAND ${ZELK_TEST_RUNNER} $<TARGET_FILE:${target}>)
        set_tests_properties(${ARG_PREFIX}.${name} PROPERTIES
            ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT ${ZELK_TEST_TIMEOUT})
    endforeach()
endfunction()
