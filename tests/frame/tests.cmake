# The version test compares the header with the version CMake builds.
if(TARGET test_frame)
  target_compile_definitions(test_frame PRIVATE MT_PROJECT_VERSION="${PROJECT_VERSION}")
endif()
