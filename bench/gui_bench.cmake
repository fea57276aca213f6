# The window benchmark (needs the desktop application's library):
#   if(TELVARO_GUI)
#     include(gui_bench.cmake)
#   endif()
add_executable(gui_bench ${CMAKE_CURRENT_LIST_DIR}/gui_bench.cpp)
target_link_libraries(gui_bench PRIVATE telvaro_shell Qt6::Test)
