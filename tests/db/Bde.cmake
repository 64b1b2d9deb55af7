# Tests of the BDE-style layer. The `mariadb` fixture runs a throwaway MariaDB server (127.0.0.1 only)
# for every test that requires it, in any folder: vadoveru_test(... FIXTURES mariadb).
set(mariadb_service ${PROJECT_SOURCE_DIR}/scripts/services/mariadb)
set(mariadb_dir ${PROJECT_BINARY_DIR}/services/mariadb)
add_test(NAME mariadb_start COMMAND ${mariadb_service} start ${mariadb_dir})
add_test(NAME mariadb_stop COMMAND ${mariadb_service} stop ${mariadb_dir})
set_tests_properties(mariadb_start PROPERTIES FIXTURES_SETUP mariadb TIMEOUT 60)
set_tests_properties(mariadb_stop PROPERTIES FIXTURES_CLEANUP mariadb TIMEOUT 60)

vadoveru_test(test_BdeAliases SOURCES test_BdeAliases.cpp LIBS vadoveru_db_bde)
vadoveru_test(test_BdeSql SOURCES test_BdeSql.cpp LIBS vadoveru_db_bde vadoveru_core FIXTURES mariadb)
