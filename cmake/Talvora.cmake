# Build conventions shared by every folder.
#
# talvora_module(<name> [DIR <dir>] [LINKS ...] [UI_LINKS ...])
#   <dir>/*.cpp     -> talvora_<name>     (logic: Qt Core/Gui/Network, never Widgets)
#   <dir>/ui/*.cpp  -> talvora_<name>_ui  (windows and dialogs, links Widgets)
# talvora_test(<name> [DIR <dir>] [SHARDS <n>] [SLOW <gtest filter>...] LINKS ...)
#   <dir>/*.cpp     -> test_<name>, one GoogleTest executable per folder; CTest runs it as one
#                      process, or as <n> shards, and each SLOW filter as an entry of its own

# Three precompiled headers serve every target, one for each kind: logic libraries, window
# libraries and test programs. Each is built once (by a small target of its own) and reused, rather
# than built again for each library and test program. They hold only the headers nearly every file
# includes: each compile loads the whole header, so a larger one costs every file more than it
# saves the few that use the extra headers. The program's own headers stay out, so that changing
# one does not rebuild everything.
set(TALVORA_PCH_LOGIC <QtCore/QString> <QtCore/QVariant> <QtCore/QList> <QtCore/QHash>
    <QtCore/QDateTime> <QtCore/QObject> <memory> <vector> <functional>)
set(TALVORA_PCH_UI ${TALVORA_PCH_LOGIC} <QtWidgets/QWidget> <QtWidgets/QApplication>)
set(TALVORA_PCH_TEST ${TALVORA_PCH_UI} <gtest/gtest.h>)

# talvora_pch_target(<name> <headers variable> LINKS ...): the target whose precompiled header
# the others of its kind reuse. Every definition it is made with must be made alike by each of
# them, or the compiler refuses the header (-Winvalid-pch says so): so it links the fewest
# libraries its kind all link.
function(talvora_pch_target name headers)
    cmake_parse_arguments(P "" "" "LINKS" ${ARGN})
    add_library(${name} OBJECT ${PROJECT_SOURCE_DIR}/cmake/pch_anchor.cpp)
    set_target_properties(${name} PROPERTIES AUTOMOC OFF)
    target_link_libraries(${name} PUBLIC ${P_LINKS})
    target_precompile_headers(${name} PRIVATE ${${headers}})
    talvora_warnings(${name})
endfunction()

# A new source file must make moc look again: Ninja's automoc step only tracks the files it saw
# before, so when a target's list of sources changes, its automoc stamp is dropped.
function(talvora_autogen_tracks_sources target)
    set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt)
    string(JOIN "\n" content ${ARGN})
    set(old "")
    if(EXISTS ${list_file})
        file(READ ${list_file} old)
    endif()
    if(NOT old STREQUAL content)
        file(WRITE ${list_file} "${content}")
        file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
    endif()
endfunction()

# Test code is built without optimisation: it runs once per check and its time goes into the
# program's libraries, which keep theirs, while optimising the test files' expanded assertions
# cost about as much compile time as the rest of the tree. Every target reusing the tests'
# precompiled header must be built alike, or the compiler refuses the header.
function(talvora_test_code target)
    target_compile_options(${target} PRIVATE -O0)
endfunction()

# With TALVORA_WARNINGS_AS_ERRORS (CI's build) a warning stops the build, so that none is left to
# pile up unseen among the compiler's output. g++ and clang++ both build the tree without one.
function(talvora_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
    # g++ takes every file of a unity unit but the first for a header, and so warns of a class of
    # the file holding a type of the file's anonymous namespace, as if another file could define
    # that class again: each file is in one unit only.
    if(TALVORA_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
    if(TALVORA_WARNINGS_AS_ERRORS)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()

function(talvora_module name)
    cmake_parse_arguments(M "" "DIR" "LINKS;UI_LINKS" ${ARGN})
    if(NOT M_DIR)
        set(M_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    endif()
    file(GLOB logic_src CONFIGURE_DEPENDS ${M_DIR}/*.cpp ${M_DIR}/*.h)
    file(GLOB logic_res CONFIGURE_DEPENDS ${M_DIR}/*.qrc)
    if(logic_src)
        add_library(talvora_${name} STATIC ${logic_src} ${logic_res})
        target_include_directories(talvora_${name} PUBLIC ${PROJECT_SOURCE_DIR})
        target_link_libraries(talvora_${name} PUBLIC Qt6::Core Qt6::Gui Qt6::Network ${M_LINKS})
        target_precompile_headers(talvora_${name} REUSE_FROM talvora_pch_logic)
        talvora_autogen_tracks_sources(talvora_${name} ${logic_src})
        if(logic_res)
            set_target_properties(talvora_${name} PROPERTIES AUTORCC ON)
        endif()
        talvora_warnings(talvora_${name})
    endif()
    file(GLOB ui_src CONFIGURE_DEPENDS ${M_DIR}/ui/*.cpp ${M_DIR}/ui/*.h)
    file(GLOB ui_res CONFIGURE_DEPENDS ${M_DIR}/ui/*.qrc)
    if(ui_src)
        add_library(talvora_${name}_ui STATIC ${ui_src} ${ui_res})
        target_include_directories(talvora_${name}_ui PUBLIC ${PROJECT_SOURCE_DIR})
        target_link_libraries(talvora_${name}_ui PUBLIC Qt6::Widgets Qt6::PrintSupport ${M_UI_LINKS})
        if(TARGET talvora_${name})
            target_link_libraries(talvora_${name}_ui PUBLIC talvora_${name})
        endif()
        target_precompile_headers(talvora_${name}_ui REUSE_FROM talvora_pch_ui)
        talvora_autogen_tracks_sources(talvora_${name}_ui ${ui_src})
        if(ui_res)
            set_target_properties(talvora_${name}_ui PROPERTIES AUTORCC ON)
        endif()
        talvora_warnings(talvora_${name}_ui)
    endif()
endfunction()

function(talvora_test name)
    cmake_parse_arguments(T "" "DIR;SHARDS" "LINKS;SLOW" ${ARGN})
    if(NOT T_DIR)
        set(T_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    endif()
    if(NOT T_SHARDS)
        set(T_SHARDS 1)
    endif()
    file(GLOB test_src CONFIGURE_DEPENDS ${T_DIR}/*.cpp ${T_DIR}/*.h)
    if(NOT test_src)
        return()
    endif()
    # A test file declaring windows of its own (stand-ins named like the real ones), or bringing a
    # set of test windows into scope, compiles alone: in a unit with others its names would meet
    # theirs.
    foreach(src ${test_src})
        if(src MATCHES "\\.cpp$")
            file(STRINGS ${src} own_windows REGEX "Q_OBJECT|^using namespace [a-z]+test;"
                 LIMIT_COUNT 1)
            if(own_windows)
                set_source_files_properties(${src} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
            endif()
        endif()
    endforeach()
    add_executable(test_${name} ${test_src})
    # Larger units than the libraries': each unit loads the tests' precompiled header, the
    # largest of the three, and test files share most of what they include.
    set_target_properties(test_${name} PROPERTIES UNITY_BUILD_BATCH_SIZE 16)
    target_link_libraries(test_${name} PRIVATE talvora_test_support ${T_LINKS})
    target_precompile_headers(test_${name} REUSE_FROM talvora_pch_test)
    talvora_autogen_tracks_sources(test_${name} ${test_src})
    talvora_warnings(test_${name})
    talvora_test_code(test_${name})

    # The whole program runs in one process (or a few shards of it): a test must stand alone,
    # and starting a process per test cost more than the tests. Tests that start programs of
    # their own get entries of their own, labelled slow.
    set(env "QT_QPA_PLATFORM=offscreen;TALVORA_TEST_DATA=${T_DIR}")
    foreach(pattern ${T_SLOW})
        add_test(NAME ${name}:${pattern} COMMAND test_${name} --gtest_filter=${pattern}
                 WORKING_DIRECTORY ${T_DIR})
        set_tests_properties(${name}:${pattern} PROPERTIES ENVIRONMENT "${env}" LABELS slow)
    endforeach()
    set(rest)
    if(T_SLOW)
        string(JOIN ":" slow ${T_SLOW})
        set(rest --gtest_filter=-${slow})
    endif()
    math(EXPR last "${T_SHARDS} - 1")
    foreach(index RANGE ${last})
        if(T_SHARDS EQUAL 1)
            set(test ${name})
            set(shard_env "")
        else()
            math(EXPR number "${index} + 1")
            set(test ${name}:${number}/${T_SHARDS})
            set(shard_env ";GTEST_TOTAL_SHARDS=${T_SHARDS};GTEST_SHARD_INDEX=${index}")
        endif()
        add_test(NAME ${test} COMMAND test_${name} ${rest} WORKING_DIRECTORY ${T_DIR})
        set_tests_properties(${test} PROPERTIES ENVIRONMENT "${env}${shard_env}")
    endforeach()
endfunction()
