# What the program does before its first frame, checked on its own libraries.
# With GCC's library, every source that includes <iostream> sets up the
# standard streams and the C++ locale when the program loads, some 300 KiB of
# pages before the first frame; velarin uses neither, so none of its own
# sources may bring that in, directly or through a library's header. (SQLite's
# C++ wrapper, linked for the journal, still does: its column reader includes
# <iostream>.)
if(CMAKE_NM)
  add_test(NAME startup_sets_up_no_standard_streams
           COMMAND sh -c "for lib in \"$@\"; do if \"$0\" --undefined-only \"$lib\" 2>/dev/null | grep -q _ZNSt8ios_base4InitC1Ev; then echo \"$lib constructs std::ios_base::Init at load: one of its sources includes <iostream>\"; exit 1; fi; done"
                   ${CMAKE_NM} $<TARGET_FILE:velarin_core> $<TARGET_FILE:velarin_ui>)
endif()
