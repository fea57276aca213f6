# The window benchmark (needs the desktop application's library):
#   if(TELVARO_GUI)
#     include(gui_bench.cmake)
#   endif()
add_executable(gui_bench ${CMAKE_CURRENT_LIST_DIR}/gui_bench.cpp)
target_link_libraries(gui_bench PRIVATE telvaro_shell Qt6::Test)

add_executable(help_bench ${CMAKE_CURRENT_LIST_DIR}/help_bench.cpp)
target_link_libraries(help_bench PRIVATE telvaro_shell benchmark::benchmark)
target_compile_definitions(help_bench PRIVATE TELVARO_HELP_DIR="${PROJECT_SOURCE_DIR}/data/Data")

# Watched runs: pacing, Stop during a glide, frames with a long program.
add_executable(pacing_bench ${CMAKE_CURRENT_LIST_DIR}/pacing_bench.cpp)
target_link_libraries(pacing_bench PRIVATE telvaro_shell Qt6::Test)

# The largest program file the window opens, opened and run (big_files.sh).
add_executable(open_bench ${CMAKE_CURRENT_LIST_DIR}/open_bench.cpp)
target_link_libraries(open_bench PRIVATE telvaro_shell Qt6::Test)

# The drawing's history after a long run: the slider's moves and the glow.
add_executable(history_bench ${CMAKE_CURRENT_LIST_DIR}/history_bench.cpp)
target_link_libraries(history_bench PRIVATE telvaro_shell Qt6::Test)
