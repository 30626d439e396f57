# Start-up to the frame shown, and peak memory, against a minimal Qt Widgets
# program: run bench/startup.sh BUILD_DIR [RUNS].
qt_add_executable(velarin_startup_floor startup_floor.cpp)
target_link_libraries(velarin_startup_floor PRIVATE Qt6::Widgets)
set_target_properties(velarin_startup_floor PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})

find_package(X11 QUIET)
if(X11_FOUND)
  add_executable(velarin_startup_wait startup_wait.cpp)
  target_link_libraries(velarin_startup_wait PRIVATE X11::X11)
  set_target_properties(velarin_startup_wait PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
endif()
