# Tests of the BDE-style layer. The `mariadb` fixture runs a throwaway MariaDB server (127.0.0.1 only)
# for every test that requires it, in any folder: vadoveru_test(... FIXTURES mariadb).
include(${PROJECT_SOURCE_DIR}/tests/MariadbFixture.cmake)

vadoveru_test(test_BdeAliases SOURCES test_BdeAliases.cpp LIBS vadoveru_db_bde)
vadoveru_test(test_BdeSql SOURCES test_BdeSql.cpp LIBS vadoveru_db_bde vadoveru_core FIXTURES mariadb)
