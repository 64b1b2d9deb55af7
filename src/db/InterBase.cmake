# InterBase (Firebird) client access. The client library is loaded at run time, never linked.
if(WIN32)
  # Only the client's public header is needed to build; Firebird's own (Debian's firebird-dev) is
  # the same on every platform. It is copied alone, so the host's other headers stay out of reach.
  find_file(VADOVERU_IBASE_H ibase.h PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH REQUIRED)
  file(COPY ${VADOVERU_IBASE_H} DESTINATION ${CMAKE_BINARY_DIR}/firebird-include)
  set(ib_platform_sources ${CMAKE_CURRENT_LIST_DIR}/win32/DynamicLibrary.cpp
    ${CMAKE_CURRENT_LIST_DIR}/win32/FirebirdClient.cpp ${CMAKE_CURRENT_LIST_DIR}/win32/LibraryWidth.cpp)
  set(ib_platform_libraries)
else()
  set(ib_platform_sources ${CMAKE_CURRENT_LIST_DIR}/DynamicLibrary.cpp ${CMAKE_CURRENT_LIST_DIR}/FirebirdClient.cpp)
  set(ib_platform_libraries dl)
endif()

add_library(vadoveru_db_ib STATIC
  ${CMAKE_CURRENT_LIST_DIR}/IBLibrary.cpp
  ${ib_platform_sources}
  ${CMAKE_CURRENT_LIST_DIR}/IBError.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IBDatabase.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IBTransaction.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IBField.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IBStatement.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IBQuery.cpp)
target_link_libraries(vadoveru_db_ib PUBLIC vadoveru_platform ${ib_platform_libraries})
if(WIN32)
  target_include_directories(vadoveru_db_ib SYSTEM PUBLIC ${CMAKE_BINARY_DIR}/firebird-include)
endif()
