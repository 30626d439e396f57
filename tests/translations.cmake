# Every text of the program has its English: lupdate is run over the sources
# into a copy of the committed .ts file, and the copy must then hold no text
# without a translation (a new or changed text comes in unfinished) and no
# translation whose text is gone (it comes back as vanished).
add_test(NAME translations_complete
         COMMAND ${CMAKE_COMMAND}
                 -DLUPDATE=$<TARGET_FILE:Qt6::lupdate>
                 -DTS_FILE=${PROJECT_SOURCE_DIR}/translations/velarin_en.ts
                 "-DSOURCES=${PROJECT_SOURCE_DIR}/ui;${PROJECT_SOURCE_DIR}/app"
                 -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/translations_complete
                 -P ${CMAKE_CURRENT_SOURCE_DIR}/translations_check.cmake)

# The English windows once more at scale 2, where the fonts are drawn at twice
# the resolution and may take a little more room.
add_test(NAME ui_english_scale2 COMMAND ui_english)
set_tests_properties(ui_english_scale2 PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TZ=UTC;QT_SCALE_FACTOR=2")
