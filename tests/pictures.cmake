# The committed pictures (the desktop icons in assets/hicolor/ too) must be
# exactly what the generator draws now.
add_test(NAME pictures_match_generator
         COMMAND velarin-pictures --check ${PROJECT_SOURCE_DIR}/assets)
set_tests_properties(pictures_match_generator PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
