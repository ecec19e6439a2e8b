# Build helpers shared by every folder: one library per top folder, its tests,
# benchmarks and fuzz targets found by folder convention, and embedded text files.

add_compile_options(-Wall -Wextra -ffp-contract=off)
if(VORNHALL_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
    # Each unoptimised, instrumented test program takes several GiB to link: two at a time.
    set_property(GLOBAL APPEND PROPERTY JOB_POOLS vornhall_link=2)
    set(CMAKE_JOB_POOL_LINK vornhall_link)
endif()
if(VORNHALL_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
    add_custom_target(fuzzers)
endif()

set(VORNHALL_FUZZ_SECONDS 20 CACHE STRING "how long each fuzz target runs as a test")

# vornhall_library(<target> DIR <dir> [DEPS <targets>...])
# Compiles every .cpp below DIR that is not inside a tests/, bench/ or fuzz/ folder
# and is not a main.cpp.
function(vornhall_library target)
    cmake_parse_arguments(ARG "" "DIR" "DEPS;PRIVATE_DEPS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${ARG_DIR}/*.cpp" "${ARG_DIR}/*.S")
    list(FILTER sources EXCLUDE REGEX "/(tests|bench|fuzz)/")
    # NOTE: a program's entry point never belongs in a library.
    list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
    if(sources)
        add_library(${target} STATIC ${sources})
        target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
        target_link_libraries(${target} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
    else()
        add_library(${target} INTERFACE)
        target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
        target_link_libraries(${target} INTERFACE ${ARG_DEPS})
    endif()
endfunction()

# Test programs larger than this many source files are cut into several programs of at most
# this many (0: never). Unoptimised sanitizer builds need it: one program from every client test
# outgrows the 2 GiB that the default code model lets code reach its data across.
set(VORNHALL_TEST_SHARD_FILES 0 CACHE STRING "most test sources in one test program (0: no limit)")

# vornhall_tests(<target> DIR <dir> LIBS <targets>... [UNITS])
# One GoogleTest executable from every .cpp inside a tests/ folder below DIR
# (engine/tests/support/ is the shared support library, linked into every one). With UNITS the
# sources of each folder are compiled several to a unit (vornhall_test_units), so the names a
# test source defines at namespace scope must differ from those of its folder's other sources.
# Sets <target>_TARGETS in the caller to the programs made: <target> itself, or
# <target>_1, <target>_2, ... under VORNHALL_TEST_SHARD_FILES with <target> building them all.
function(vornhall_tests target)
    cmake_parse_arguments(ARG "UNITS" "DIR" "LIBS" ${ARGN})
    set(${target}_TARGETS "" PARENT_SCOPE)
    if(NOT VORNHALL_TESTS)
        return()
    endif()
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${ARG_DIR}/*.cpp")
    list(FILTER sources INCLUDE REGEX "/tests/[^/]*\\.cpp$|/tests/support/[^/]*\\.cpp$")
    list(FILTER sources EXCLUDE REGEX "^${PROJECT_SOURCE_DIR}/engine/tests/support/")
    if(NOT sources)
        return()
    endif()
    list(LENGTH sources count)
    if(VORNHALL_TEST_SHARD_FILES LESS_EQUAL 0 OR count LESS_EQUAL VORNHALL_TEST_SHARD_FILES)
        vornhall_test_program(${target} "${ARG_LIBS}" ${ARG_UNITS} ${sources})
        set(${target}_TARGETS ${target} PARENT_SCOPE)
        return()
    endif()
    # Files without a test case (support folders, fixtures other folders' tests share) go into
    # every part; the tests are cut in path order, so that a folder's tests mostly stay together.
    set(support "")
    set(cases "")
    foreach(source IN LISTS sources)
        file(STRINGS ${source} declared REGEX "^(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)\\(")
        if(declared)
            list(APPEND cases ${source})
        else()
            list(APPEND support ${source})
        endif()
    endforeach()
    set(sources ${cases})
    list(SORT sources)
    add_custom_target(${target})
    set(parts "")
    set(part_sources "")
    set(index 0)
    foreach(source IN LISTS sources)
        list(APPEND part_sources ${source})
        list(LENGTH part_sources part_count)
        if(part_count EQUAL VORNHALL_TEST_SHARD_FILES)
            math(EXPR index "${index} + 1")
            vornhall_test_program(${target}_${index} "${ARG_LIBS}" ${ARG_UNITS} ${part_sources} ${support})
            list(APPEND parts ${target}_${index})
            set(part_sources "")
        endif()
    endforeach()
    if(part_sources)
        math(EXPR index "${index} + 1")
        vornhall_test_program(${target}_${index} "${ARG_LIBS}" ${ARG_UNITS} ${part_sources} ${support})
        list(APPEND parts ${target}_${index})
    endif()
    add_dependencies(${target} ${parts})
    set(${target}_TARGETS ${parts} PARENT_SCOPE)
endfunction()

# Test sources of one folder are compiled this many to a unit (1: each alone). Test sources
# share most of what they instantiate (the test framework, the app, the plugins' types), so
# eight in one unit take about a third of the compile time of the eight alone.
set(VORNHALL_TEST_UNIT_FILES 8 CACHE STRING "test sources of one folder compiled as one unit (1: each alone)")

# vornhall_test_units(<out-var> <target> <sources>...)
# Sets <out-var> to the sources to compile: units that each include up to
# VORNHALL_TEST_UNIT_FILES sources of one folder, in path order, and the sources compiled alone
# (those with compile properties of their own, which a unit would not carry).
function(vornhall_test_units out target)
    set(sources ${ARGN})
    if(VORNHALL_TEST_UNIT_FILES LESS_EQUAL 1)
        set(${out} ${sources} PARENT_SCOPE)
        return()
    endif()
    list(SORT sources)
    set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_units)
    set(result "")
    set(pending "")
    set(pending_folder "")
    set(last_folder "")
    set(index 0)
    # NOTE: an empty item at the end writes the last unit.
    foreach(source IN LISTS sources ITEMS "")
        set(folder "")
        set(alone FALSE)
        if(source)
            get_filename_component(folder ${source} DIRECTORY)
            foreach(property COMPILE_DEFINITIONS COMPILE_OPTIONS INCLUDE_DIRECTORIES SKIP_PRECOMPILE_HEADERS)
                get_source_file_property(value ${source} ${property})
                if(value)
                    set(alone TRUE)
                endif()
            endforeach()
        endif()
        list(LENGTH pending count)
        if(count GREATER 0 AND (alone OR NOT source OR NOT folder STREQUAL pending_folder
                                OR count EQUAL VORNHALL_TEST_UNIT_FILES))
            if(count EQUAL 1)
                list(APPEND result ${pending})
            else()
                # NOTE: the unit names its sources by paths relative to itself, so that its text,
                # and with it the compiler cache's key, is the same in every checkout.
                # NOTE: named by folder, so a source added in one folder renames no other unit.
                if(pending_folder STREQUAL last_folder)
                    math(EXPR index "${index} + 1")
                else()
                    set(index 1)
                    set(last_folder ${pending_folder})
                endif()
                file(RELATIVE_PATH name ${PROJECT_SOURCE_DIR} ${pending_folder})
                string(REPLACE "/" "_" name "${name}")
                set(unit ${dir}/${name}_${index}.cpp)
                set(text "")
                foreach(member IN LISTS pending)
                    file(RELATIVE_PATH relative ${dir} ${member})
                    string(APPEND text "#include \"${relative}\"\n")
                endforeach()
                file(CONFIGURE OUTPUT ${unit} CONTENT "${text}")
                list(APPEND result ${unit})
            endif()
            set(pending "")
        endif()
        if(alone)
            list(APPEND result ${source})
        elseif(source)
            list(APPEND pending ${source})
            set(pending_folder ${folder})
        endif()
    endforeach()
    set(${out} ${result} PARENT_SCOPE)
endfunction()

function(vornhall_test_program target libs units)
    if(units)
        vornhall_test_units(sources ${target} ${ARGN})
    else()
        set(sources ${ARGN})
    endif()
    add_executable(${target} ${sources})
    target_link_libraries(${target} PRIVATE ${libs} vornhall_test_support vornhall_off_the_session_bus
                                            GTest::gtest GTest::gmock GTest::gtest_main)
    # NOTE: tests find their data files beside their sources through test::source_path, which
    # reads this variable; keeping the path off the compile line lets checkouts share objects.
    gtest_discover_tests(${target}
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "VORNHALL_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()

# vornhall_benchmarks(<target> DIR <dir> LIBS <targets>... [UNITS])
# One Google Benchmark executable from every .cpp inside a bench/ folder below DIR (with UNITS
# compiled several to a unit, as vornhall_tests does).
# Benchmarks are built but not run by the tests.
function(vornhall_benchmarks target)
    cmake_parse_arguments(ARG "UNITS" "DIR" "LIBS" ${ARGN})
    if(NOT VORNHALL_BENCH)
        return()
    endif()
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${ARG_DIR}/*.cpp")
    list(FILTER sources INCLUDE REGEX "/bench/[^/]*\\.cpp$")
    if(NOT sources)
        return()
    endif()
    if(ARG_UNITS)
        vornhall_test_units(sources ${target} ${sources})
    endif()
    add_executable(${target} ${sources})
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# Limits every fuzz run holds each input to: a slow input or one allocation larger than this
# is a finding (a decoder that reserves memory from a declared length it never checked).
set(VORNHALL_FUZZ_INPUT_SECONDS 1 CACHE STRING "longest a fuzz target may spend on one input")
set(VORNHALL_FUZZ_MALLOC_MB 512 CACHE STRING "largest single allocation a fuzz target may make")

# vornhall_fuzzers(DIR <dir> LIBS <targets>...)
# One libFuzzer executable per <name>_fuzz.cpp inside a fuzz/ folder below DIR, each
# registered as a test (label "fuzz") that runs for VORNHALL_FUZZ_SECONDS.
# A fuzz/<name>_corpus/ folder beside the source seeds it, and a fuzz/<name>.dict beside it
# gives its dictionary.
# Outside the fuzz build the same sources are compiled (without libFuzzer) into one replay
# program per DIR, and every committed corpus is replayed through it as an ordinary test
# (label "corpus"), so a regression shows in the release test run.
function(vornhall_fuzzers)
    cmake_parse_arguments(ARG "" "DIR" "LIBS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${ARG_DIR}/*.cpp")
    list(FILTER sources INCLUDE REGEX "/fuzz/[^/]*_fuzz\\.cpp$")
    if(NOT VORNHALL_FUZZ)
        vornhall_corpus_replay(DIR ${ARG_DIR} LIBS ${ARG_LIBS} SOURCES ${sources})
        return()
    endif()
    foreach(source IN LISTS sources)
        get_filename_component(name ${source} NAME_WE)
        get_filename_component(dir ${source} DIRECTORY)
        add_executable(${name} ${source})
        target_link_libraries(${name} PRIVATE ${ARG_LIBS})
        target_link_options(${name} PRIVATE -fsanitize=fuzzer)
        add_dependencies(fuzzers ${name})
        set(work ${CMAKE_CURRENT_BINARY_DIR}/${name}_work)
        set(corpus ${dir}/${name}_corpus)
        set(args -max_total_time=${VORNHALL_FUZZ_SECONDS} -rss_limit_mb=2048
            -timeout=${VORNHALL_FUZZ_INPUT_SECONDS} -malloc_limit_mb=${VORNHALL_FUZZ_MALLOC_MB}
            -artifact_prefix=${work}/)
        if(EXISTS ${dir}/${name}.dict)
            list(APPEND args -dict=${dir}/${name}.dict)
        endif()
        list(APPEND args ${work}/corpus)
        if(EXISTS ${corpus})
            list(APPEND args ${corpus})
        endif()
        add_test(NAME ${name}
            COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1
                    sh -c "mkdir -p '${work}/corpus' && exec \"$0\" \"$@\"" $<TARGET_FILE:${name}> ${args})
        set_tests_properties(${name} PROPERTIES LABELS fuzz TIMEOUT 600)
    endforeach()
endfunction()

# vornhall_corpus_replay(DIR <dir> LIBS <targets>... SOURCES <fuzz sources>...)
# The release-build side of vornhall_fuzzers: <folder>_corpus_replay runs each named target's
# entry on every file of its corpus once; one test per corpus, named <name>_corpus.
function(vornhall_corpus_replay)
    cmake_parse_arguments(ARG "" "DIR" "LIBS;SOURCES" ${ARGN})
    if(NOT VORNHALL_TESTS OR NOT ARG_SOURCES)
        return()
    endif()
    get_filename_component(folder ${ARG_DIR} NAME)
    set(target ${folder}_corpus_replay)
    set(table "${CMAKE_CURRENT_BINARY_DIR}/${target}_entries.cpp")
    set(decls "")
    set(rows "")
    foreach(source IN LISTS ARG_SOURCES)
        get_filename_component(name ${source} NAME_WE)
        # NOTE: every target defines the same libFuzzer entry; each gets its own name here.
        set_source_files_properties(${source} PROPERTIES
            COMPILE_DEFINITIONS "LLVMFuzzerTestOneInput=vornhall_fuzz_entry_${name}")
        string(APPEND decls "extern \"C\" int vornhall_fuzz_entry_${name}(const std::uint8_t*, std::size_t);\n")
        string(APPEND rows "    {\"${name}\", vornhall_fuzz_entry_${name}},\n")
    endforeach()
    file(CONFIGURE OUTPUT "${table}" CONTENT
"#include <cstddef>\n#include <cstdint>\n#include <span>\n#include \"engine/tests/replay/corpus_replay.hpp\"\n${decls}
namespace vornhall::test {\nstd::span<const FuzzEntry> fuzz_entries() {
    static const FuzzEntry entries[] = {\n${rows}    };\n    return entries;\n}\n}\n")
    add_executable(${target} ${ARG_SOURCES} ${table}
        ${PROJECT_SOURCE_DIR}/engine/tests/replay/corpus_replay.cpp)
    target_link_libraries(${target} PRIVATE ${ARG_LIBS})
    foreach(source IN LISTS ARG_SOURCES)
        get_filename_component(name ${source} NAME_WE)
        get_filename_component(dir ${source} DIRECTORY)
        if(EXISTS ${dir}/${name}_corpus)
            add_test(NAME ${name}_corpus COMMAND ${target} ${name} ${dir}/${name}_corpus)
            set_tests_properties(${name}_corpus PROPERTIES LABELS corpus TIMEOUT 120)
        endif()
    endforeach()
endfunction()

# vornhall_embed(<target> FUNCTION <qualified function> BASE <dir> FILES <files>...)
# Compiles the files into <target> and defines
#     std::span<const vornhall::EmbeddedFile> <function>()
# listing them by their path relative to BASE, in the order given. The caller's own
# header declares the function. Bytes are NUL-terminated but the view excludes the NUL.
function(vornhall_embed target)
    cmake_parse_arguments(ARG "" "FUNCTION;BASE" "FILES" ${ARGN})
    string(MAKE_C_IDENTIFIER "${target}_${ARG_FUNCTION}" stem)
    set(asm "${CMAKE_CURRENT_BINARY_DIR}/${stem}.S")
    set(cpp "${CMAKE_CURRENT_BINARY_DIR}/${stem}.cpp")
    set(asm_text ".section .rodata\n")
    set(decls "")
    set(rows "")
    set(index 0)
    foreach(file IN LISTS ARG_FILES)
        get_filename_component(path "${file}" ABSOLUTE BASE_DIR "${ARG_BASE}")
        file(RELATIVE_PATH rel "${ARG_BASE}" "${path}")
        set(sym "${stem}_${index}")
        string(APPEND asm_text ".balign 16\n${sym}:\n.incbin \"${path}\"\n${sym}_end:\n.byte 0\n.global ${sym}\n.global ${sym}_end\n")
        string(APPEND decls "extern \"C\" const char ${sym}[];\nextern \"C\" const char ${sym}_end[];\n")
        string(APPEND rows "    {\"${rel}\", std::string_view(${sym}, static_cast<std::size_t>(${sym}_end - ${sym}))},\n")
        list(APPEND paths "${path}")
        math(EXPR index "${index} + 1")
    endforeach()
    string(APPEND asm_text ".section .note.GNU-stack,\"\",@progbits\n")
    file(CONFIGURE OUTPUT "${asm}" CONTENT "${asm_text}")
    string(REGEX REPLACE "::[^:]*$" "" ns "${ARG_FUNCTION}")
    string(REGEX REPLACE "^.*::" "" fn "${ARG_FUNCTION}")
    file(CONFIGURE OUTPUT "${cpp}" CONTENT
"#include <span>\n#include <string_view>\n#include \"engine/core/embedded.hpp\"\n${decls}
namespace ${ns} {\nstd::span<const vornhall::EmbeddedFile> ${fn}() {
    static const vornhall::EmbeddedFile files[] = {\n${rows}    };\n    return files;\n}\n}\n")
    set_source_files_properties("${asm}" PROPERTIES OBJECT_DEPENDS "${paths}")
    target_sources(${target} PRIVATE "${asm}" "${cpp}")
endfunction()
