# The program driven as a user would, under a real X server (Xvfb).
find_package(X11)
find_package(Python3 COMPONENTS Interpreter)
if(X11_FOUND AND Python3_FOUND)
  add_executable(velarin-xclose e2e/xclose.cpp)
  target_link_libraries(velarin-xclose PRIVATE X11::X11)
  set(VELARIN_E2E_ENV "VELARIN=$<TARGET_FILE:velarin>;VELARIN_XCLOSE=$<TARGET_FILE:velarin-xclose>;PYTHONDONTWRITEBYTECODE=1")
  # -ac: the read-only case runs the program as another user.
  set(VELARIN_XVFB xvfb-run -a -s "-ac -screen 0 1024x768x24")

  if(NOT VELARIN_SANITIZE)
    add_test(NAME e2e_user_sessions
             COMMAND ${VELARIN_XVFB} ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/e2e/user_sessions.py)
    set_tests_properties(e2e_user_sessions PROPERTIES
                         ENVIRONMENT "${VELARIN_E2E_ENV}" TIMEOUT 900 RUN_SERIAL TRUE)
  endif()

  # Random use of the sanitizer build: a short run in CI; the long one on demand:
  #   VELARIN=build-asan/velarin xvfb-run -a python3 tests/e2e/monkey.py --events 10000
  if(VELARIN_SANITIZE)
    add_test(NAME e2e_monkey_1000_events
             COMMAND ${VELARIN_XVFB} ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/e2e/monkey.py --events 1000)
    set_tests_properties(e2e_monkey_1000_events PROPERTIES
                         ENVIRONMENT "${VELARIN_E2E_ENV}" TIMEOUT 1800 RUN_SERIAL TRUE)
  endif()
endif()
