# Tests of the InterBase layer. The `firebird-server` fixture runs a private Firebird server
# (127.0.0.1 only, account ROOT) for every test that requires it, in any folder:
# vadoveru_test(... FIXTURES firebird-server). Embedded databases need no server.
set(firebird_service ${PROJECT_SOURCE_DIR}/scripts/services/firebird-server)
set(firebird_dir ${PROJECT_BINARY_DIR}/services/firebird)
add_test(NAME firebird_server_start COMMAND ${firebird_service} start ${firebird_dir})
add_test(NAME firebird_server_stop COMMAND ${firebird_service} stop ${firebird_dir})
set_tests_properties(firebird_server_start PROPERTIES FIXTURES_SETUP firebird-server TIMEOUT 60)
set_tests_properties(firebird_server_stop PROPERTIES FIXTURES_CLEANUP firebird-server TIMEOUT 60)

vadoveru_test(test_IBDatabase SOURCES test_IBDatabase.cpp LIBS vadoveru_db_ib FIXTURES firebird-server)
