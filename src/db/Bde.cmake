# BDE-style alias store and SQL access: the named database, queries and detail tables over the
# MYSQL (MariaDB Connector/C) and SQLITE drivers. No Qt.
find_package(PkgConfig REQUIRED)
pkg_check_modules(MARIADB REQUIRED IMPORTED_TARGET libmariadb)
find_package(SQLite3 REQUIRED)

add_library(vadoveru_db_bde STATIC
  ${CMAKE_CURRENT_LIST_DIR}/AliasStore.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AliasParameters.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SqlDriver.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MysqlDriver.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SqliteDriver.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BdeSession.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BdeDatabase.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BdeField.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BdeDataSet.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BdeQuery.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BdeTable.cpp)
target_link_libraries(vadoveru_db_bde PUBLIC vadoveru_platform PRIVATE PkgConfig::MARIADB SQLite::SQLite3)
