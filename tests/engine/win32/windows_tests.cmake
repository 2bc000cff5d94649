# The Windows build's own engine tests (included by tests/engine/CMakeLists.txt):
# the Win32 file layer through its seam, and what only Windows shows.
target_sources(engine_tests PRIVATE
  win32/killed_run_test.cpp
  win32/names_windows_test.cpp
  win32/output_windows_test.cpp
  win32/source_wipe_windows_test.cpp
  win32/wide_path_test.cpp
  win32/wipe_windows_test.cpp
  win32/x87_thread_test.cpp
)
target_include_directories(engine_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/win32)

# The child process that WindowsCrash kills in the middle of a run; built
# beside engine_tests.exe, where the test looks for it.
add_executable(killed_run win32/killed_run.cpp)
target_include_directories(killed_run PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(killed_run PRIVATE ulmavex_engine GTest::gtest)
add_dependencies(engine_tests killed_run)
