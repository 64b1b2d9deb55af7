# Script executor: splits a script into statements and runs them on a Firebird connection. No Qt.
add_library(vadoveru_ibscript STATIC
  ${CMAKE_CURRENT_LIST_DIR}/IBSQLParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IBScript.cpp)
target_link_libraries(vadoveru_ibscript PUBLIC vadoveru_db_ib vadoveru_platform)
