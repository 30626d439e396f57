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

# SQLite is loaded when the journal is first used: the program itself must
# not name the library, or it is loaded and relocated before the first frame.
add_test(NAME startup_program_loads_neither_sqlite_nor_streams
         COMMAND sh -c "if \"$0\" -d \"$1\" | grep NEEDED | grep -q sqlite; then echo \"$1 needs SQLite's library at load\"; exit 1; fi; if \"$2\" --undefined-only \"$1\" | grep -q -e _ZNSt8ios_base4InitC1Ev -e ' sqlite3_'; then echo \"$1 sets up the standard streams or calls SQLite directly\"; exit 1; fi"
                 ${CMAKE_READELF} $<TARGET_FILE:velarin> ${CMAKE_NM})
