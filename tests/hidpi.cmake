# ui_hidpi runs at scale 2 on its own; here again at a fractional scale, where
# the @2x pictures are scaled down smoothly.
add_test(NAME ui_hidpi_fractional COMMAND ui_hidpi)
set_tests_properties(ui_hidpi_fractional PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TZ=UTC;QT_SCALE_FACTOR=1.5")

# The picture buttons' focus mark at scale 2: a dot is two by two pixels.
add_test(NAME ui_keyboard_mark_scale2 COMMAND ui_keyboard the_focused_option_shows_a_readable_dotted_mark)
set_tests_properties(ui_keyboard_mark_scale2 PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TZ=UTC;QT_SCALE_FACTOR=2")

# A test's count and result at scale 2: on free ground, read without scrolling.
add_test(NAME ui_test_mode_scale2 COMMAND ui_test_mode the_test_words_cover_nothing the_result_reads_on_a_dark_desktop)
set_tests_properties(ui_test_mode_scale2 PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TZ=UTC;QT_SCALE_FACTOR=2")

# The figures and emotions at a fractional scale, where their @2x pictures are
# scaled down smoothly.
add_test(NAME ui_picture_windows_fractional COMMAND ui_picture_windows)
set_tests_properties(ui_picture_windows_fractional PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TZ=UTC;QT_SCALE_FACTOR=1.5")
