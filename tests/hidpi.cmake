# ui_hidpi runs at scale 2 on its own; here again at a fractional scale, where
# the @2x pictures are scaled down smoothly.
add_test(NAME ui_hidpi_fractional COMMAND ui_hidpi)
set_tests_properties(ui_hidpi_fractional PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TZ=UTC;QT_SCALE_FACTOR=1.5")
