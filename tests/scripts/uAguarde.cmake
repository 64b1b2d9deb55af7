# Tests of the wait window and its script run: the maker's database in MariaDB (the `mariadb` fixture)
# and in SQLite, local databases in embedded Firebird files.
vadoveru_test(test_uAguarde GUI SOURCES test_uAguarde.cpp LIBS vadoveru_scripts FIXTURES mariadb)
