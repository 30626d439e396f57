# The program driven as a user would, under a real X server (Xvfb).
find_package(X11)
find_package(Python3 COMPONENTS Interpreter)
if(X11_FOUND AND Python3_FOUND)
  add_executable(velarin-xclose e2e/xclose.cpp)
  target_link_libraries(velarin-xclose PRIVATE X11::X11)
  # The driver's tables (each exercise's options, reveal time, menu path and
  # option buttons; every menu item's place; the card draw), read off the
  # built program offscreen, so the scripts hold no copy of them and count no
  # menu items.
  add_executable(velarin-e2e-tables e2e/e2e_tables.cpp)
  target_link_libraries(velarin-e2e-tables PRIVATE velarin_ui)
  set(VELARIN_E2E_TABLES ${CMAKE_CURRENT_BINARY_DIR}/e2e_tables.json)
  add_custom_command(OUTPUT ${VELARIN_E2E_TABLES}
                     COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8
                             $<TARGET_FILE:velarin-e2e-tables> ${VELARIN_E2E_TABLES}
                     DEPENDS velarin-e2e-tables
                     WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
                     COMMENT "Reading the end-to-end tables off the program")
  add_custom_target(velarin_e2e_tables ALL DEPENDS ${VELARIN_E2E_TABLES})
  # The C locale: the program speaks Russian whatever the machine's language.
  set(VELARIN_E2E_ENV "VELARIN=$<TARGET_FILE:velarin>;VELARIN_XCLOSE=$<TARGET_FILE:velarin-xclose>;VELARIN_E2E_TABLES=${VELARIN_E2E_TABLES};PYTHONDONTWRITEBYTECODE=1;LC_ALL=C.UTF-8")
  # -ac: the read-only case runs the program as another user.
  set(VELARIN_XVFB xvfb-run -a -s "-ac -screen 0 1024x768x24")

  if(NOT VELARIN_SANITIZE)
    add_test(NAME e2e_user_sessions
             COMMAND ${VELARIN_XVFB} ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/e2e/user_sessions.py)
    set_tests_properties(e2e_user_sessions PROPERTIES
                         ENVIRONMENT "${VELARIN_E2E_ENV}" TIMEOUT 900 RUN_SERIAL TRUE)
  endif()

  # The journal a user leaves: one run ended, one cut short by a kill.
  if(NOT VELARIN_SANITIZE)
    add_test(NAME e2e_journal
             COMMAND ${VELARIN_XVFB} ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/e2e/journal.py)
    set_tests_properties(e2e_journal PROPERTIES
                         ENVIRONMENT "${VELARIN_E2E_ENV}" TIMEOUT 300 RUN_SERIAL TRUE)
  endif()

  # A test of fixed length from the menu to its end by itself, by the mouse
  # and by the keys.
  if(NOT VELARIN_SANITIZE)
    add_test(NAME e2e_fixed_test
             COMMAND ${VELARIN_XVFB} ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/e2e/fixed_test.py)
    set_tests_properties(e2e_fixed_test PROPERTIES
                         ENVIRONMENT "${VELARIN_E2E_ENV}" TIMEOUT 300 RUN_SERIAL TRUE)
  endif()

  # On an English desktop (the script sets LANG itself and drops LC_ALL).
  if(NOT VELARIN_SANITIZE)
    add_test(NAME e2e_english
             COMMAND ${VELARIN_XVFB} ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/e2e/english.py)
    set_tests_properties(e2e_english PROPERTIES
                         ENVIRONMENT "${VELARIN_E2E_ENV}" TIMEOUT 300 RUN_SERIAL TRUE)
  endif()

  # The screen reader's view through the real AT-SPI bus: a private session
  # bus, Debian's python with pyatspi, accessibility on without a desktop.
  find_program(VELARIN_DBUS_RUN_SESSION dbus-run-session)
  if(NOT VELARIN_SANITIZE AND VELARIN_DBUS_RUN_SESSION AND EXISTS /usr/bin/python3)
    add_test(NAME e2e_screen_reader
             COMMAND ${VELARIN_DBUS_RUN_SESSION} -- ${VELARIN_XVFB} /usr/bin/python3
                     ${CMAKE_CURRENT_SOURCE_DIR}/e2e/screen_reader.py)
    set_tests_properties(e2e_screen_reader PROPERTIES
                         ENVIRONMENT "${VELARIN_E2E_ENV}" TIMEOUT 120 RUN_SERIAL TRUE)
    # Two runs played, then the journal window's table read through AT-SPI.
    add_test(NAME e2e_journal_window
             COMMAND ${VELARIN_DBUS_RUN_SESSION} -- ${VELARIN_XVFB} /usr/bin/python3
                     ${CMAKE_CURRENT_SOURCE_DIR}/e2e/journal_window.py)
    set_tests_properties(e2e_journal_window PROPERTIES
                         ENVIRONMENT "${VELARIN_E2E_ENV}" TIMEOUT 120 RUN_SERIAL TRUE)
    # What a blind player hears: Debian's Orca itself, under a window manager,
    # speaking through speech-dispatcher into a null audio output, in Russian
    # and in English (about two minutes).
    find_program(VELARIN_ORCA orca)
    find_program(VELARIN_OPENBOX openbox)
    if(VELARIN_ORCA AND VELARIN_OPENBOX)
      add_test(NAME e2e_orca_speech
               COMMAND ${VELARIN_DBUS_RUN_SESSION} -- ${VELARIN_XVFB} /usr/bin/python3
                       ${CMAKE_CURRENT_SOURCE_DIR}/e2e/orca_speech.py)
      set_tests_properties(e2e_orca_speech PROPERTIES
                           ENVIRONMENT "${VELARIN_E2E_ENV}" TIMEOUT 300 RUN_SERIAL TRUE)
    endif()
    # The QAccessible suite once more under X, where accessibility is active
    # and its events are sent: the accessibility bus is started first, as a
    # screen reader would start it.
    add_test(NAME ui_accessibility_events
             COMMAND ${VELARIN_DBUS_RUN_SESSION} -- sh -c
                     "dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null && exec \"$@\""
                     sh ${VELARIN_XVFB} $<TARGET_FILE:ui_accessibility>)
    set_tests_properties(ui_accessibility_events PROPERTIES
                         ENVIRONMENT "QT_QPA_PLATFORM=xcb;QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1;TZ=UTC"
                         TIMEOUT 120 RUN_SERIAL TRUE)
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
