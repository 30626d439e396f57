# What the program does before its first frame, checked on its own libraries.
# With GCC's library, every source that includes <iostream> sets up the
# standard streams and the C++ locale when the program loads, some 300 KiB of
# pages before the first frame; velarin uses neither, so none of its own
# sources may bring that in, directly or through a library's header (SQLite's
# C++ wrapper would: its column reader includes <iostream>; the journal uses
# SQLite's C API instead, and only the tests' fixtures use the wrapper).
if(CMAKE_NM)
  add_test(NAME startup_sets_up_no_standard_streams
           COMMAND sh -c "for lib in \"$@\"; do if \"$0\" --undefined-only \"$lib\" 2>/dev/null | grep -q _ZNSt8ios_base4InitC1Ev; then echo \"$lib constructs std::ios_base::Init at load: one of its sources includes <iostream>\"; exit 1; fi; done"
                   ${CMAKE_NM} $<TARGET_FILE:velarin_core> $<TARGET_FILE:velarin_ui>)
endif()

# The executable itself must not set up the standard streams either.
if(CMAKE_NM)
  add_test(NAME startup_program_sets_up_no_standard_streams
           COMMAND sh -c "if \"$0\" --undefined-only \"$1\" | grep -q _ZNSt8ios_base4InitC1Ev; then echo \"$1 sets up the standard streams\"; exit 1; fi"
                   ${CMAKE_NM} $<TARGET_FILE:velarin>)
endif()
