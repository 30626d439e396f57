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
