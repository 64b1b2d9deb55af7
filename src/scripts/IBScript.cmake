# Script executor: splits a script into statements and runs them on a Firebird connection. No Qt.
# The statement splitter stands alone, so builds without the database access still have it.
add_library(vadoveru_ibsqlparser STATIC ${CMAKE_CURRENT_LIST_DIR}/IBSQLParser.cpp)
target_link_libraries(vadoveru_ibsqlparser PUBLIC vadoveru_core)

if(TARGET vadoveru_db_ib)
  add_library(vadoveru_ibscript STATIC ${CMAKE_CURRENT_LIST_DIR}/IBScript.cpp)
  target_link_libraries(vadoveru_ibscript PUBLIC vadoveru_ibsqlparser vadoveru_db_ib vadoveru_platform)
endif()
