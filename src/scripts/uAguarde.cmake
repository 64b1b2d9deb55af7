add_library(vadoveru_scripts STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/ScriptRunner.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/uAguarde.cpp)
target_link_libraries(vadoveru_scripts PUBLIC vadoveru_ibscript vadoveru_db_bde vadoveru_db_ib vadoveru_errorscreen
  vadoveru_platform_qt)
