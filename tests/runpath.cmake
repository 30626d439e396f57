# No executable of the build may search a library in the folder it is started
# from: the dynamic loader takes an empty or relative RUNPATH/RPATH entry as
# the current folder, so a library planted there would run as the user. The
# executables are gathered once every folder has declared its own (the
# benchmarks come after the tests).
function(velarin_add_runpath_test)
  set(executables)
  set(folders ${PROJECT_SOURCE_DIR})
  while(folders)
    list(POP_FRONT folders folder)
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      if(type STREQUAL "EXECUTABLE")
        list(APPEND executables $<TARGET_FILE:${target}>)
      endif()
    endforeach()
    get_property(below DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    list(APPEND folders ${below})
  endwhile()
  add_test(NAME build_executables_search_no_relative_library_folder
           COMMAND ${CMAKE_COMMAND} -DREADELF=${CMAKE_READELF} "-DFILES=${executables}"
                   -P ${PROJECT_SOURCE_DIR}/tests/runpath_check.cmake)
endfunction()
if(CMAKE_READELF)
  cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL velarin_add_runpath_test)
endif()
