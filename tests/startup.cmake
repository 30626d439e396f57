# What the program does before its first frame, checked on the executable.
# With GCC's library, every source that includes <iostream> sets up the
# standard streams and the C++ locale when the program loads; velarin uses
# neither, so none of its sources may bring that in (directly or through a
# library's header).
if(CMAKE_NM)
  add_test(NAME startup_sets_up_no_standard_streams
           COMMAND sh -c "if \"$0\" -D --undefined-only \"$1\" | grep -q _ZNSt8ios_base4InitC1Ev; then echo 'velarin constructs std::ios_base::Init at load: a source includes <iostream>'; exit 1; fi"
                   ${CMAKE_NM} $<TARGET_FILE:velarin>)
endif()
