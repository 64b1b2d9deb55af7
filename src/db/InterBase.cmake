# InterBase (Firebird) client access. The client library is loaded at run time, never linked.
add_library(vadoveru_db_ib STATIC
  ${CMAKE_CURRENT_LIST_DIR}/IBLibrary.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IBError.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IBDatabase.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IBTransaction.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IBField.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IBStatement.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IBQuery.cpp)
target_link_libraries(vadoveru_db_ib PUBLIC vadoveru_platform dl)
