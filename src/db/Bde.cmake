# BDE-style alias store and SQL access: the named database, queries and detail tables over the
# MYSQL (MariaDB Connector/C) and SQLITE drivers. No Qt.
if(WIN32)
  # Static libraries built for mingw-w64 by scripts/setup-windows (found through the toolchain's
  # search roots). The connector talks to the server over Winsock and uses Schannel for TLS.
  find_path(VADOVERU_MARIADB_INCLUDE mysql.h PATH_SUFFIXES mariadb REQUIRED)
  find_library(VADOVERU_MARIADB_LIBRARY NAMES mariadbclient libmariadbclient.a REQUIRED)
  add_library(vadoveru_mariadb INTERFACE IMPORTED GLOBAL)
  target_include_directories(vadoveru_mariadb INTERFACE ${VADOVERU_MARIADB_INCLUDE})
  target_link_libraries(vadoveru_mariadb INTERFACE ${VADOVERU_MARIADB_LIBRARY} ws2_32 shlwapi secur32 crypt32
    bcrypt advapi32)
  find_package(SQLite3 REQUIRED)
  set(bde_platform_sources ${CMAKE_CURRENT_LIST_DIR}/win32/AliasStorePath.cpp)
  set(bde_platform_libraries vadoveru_mariadb shell32)
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(MARIADB REQUIRED IMPORTED_TARGET libmariadb)
  find_package(SQLite3 REQUIRED)
  set(bde_platform_sources ${CMAKE_CURRENT_LIST_DIR}/AliasStorePath.cpp)
  set(bde_platform_libraries PkgConfig::MARIADB)
endif()

add_library(vadoveru_db_bde STATIC
  ${CMAKE_CURRENT_LIST_DIR}/AliasStore.cpp
  ${bde_platform_sources}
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
target_link_libraries(vadoveru_db_bde PUBLIC vadoveru_platform PRIVATE ${bde_platform_libraries} SQLite::SQLite3)
