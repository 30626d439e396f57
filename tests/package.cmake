# The Debian package, end to end (tests/e2e/package.py): built in a Release tree
# of its own, checked by lintian and the desktop validators, unpacked and played.
if(NOT VELARIN_SANITIZE AND X11_FOUND AND Python3_FOUND)
  add_test(NAME package_end_to_end
           COMMAND ${VELARIN_XVFB} ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/e2e/package.py)
  set_tests_properties(package_end_to_end PROPERTIES
                       ENVIRONMENT "VELARIN_SOURCE=${PROJECT_SOURCE_DIR};VELARIN_PACKAGE_BUILD=${PROJECT_BINARY_DIR}/package-test;VELARIN_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER};${VELARIN_E2E_ENV}"
                       TIMEOUT 2400 RUN_SERIAL TRUE)
endif()
