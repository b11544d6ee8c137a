# The documentation keeps up with the code: every message text of the
# library is explained in docs/messages.md.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  add_test(NAME docs_messages
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/check_messages.py ${PROJECT_SOURCE_DIR})
endif()
