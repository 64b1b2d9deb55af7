# The `mariadb` fixture: a throwaway MariaDB server on 127.0.0.1 for every test that requires it
# (FIXTURES mariadb), started and stopped by scripts/services/mariadb.
set(mariadb_service ${PROJECT_SOURCE_DIR}/scripts/services/mariadb)
set(mariadb_dir ${PROJECT_BINARY_DIR}/services/mariadb)
add_test(NAME mariadb_start COMMAND ${mariadb_service} start ${mariadb_dir})
add_test(NAME mariadb_stop COMMAND ${mariadb_service} stop ${mariadb_dir})
set_tests_properties(mariadb_start PROPERTIES FIXTURES_SETUP mariadb TIMEOUT 60)
set_tests_properties(mariadb_stop PROPERTIES FIXTURES_CLEANUP mariadb TIMEOUT 60)
