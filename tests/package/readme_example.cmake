# cmake -DREADME=<README.md> -DOUT=<folder> -P readme_example.cmake
#
# Writes the README's C++ example and its CMake lines, exactly as the README shows them, into
# OUT as a project of its own: main.cpp, and a CMakeLists.txt with nothing but a plain
# project(), the program, and the README's lines (no C++ standard set).
file(READ ${README} _text)
string(FIND "${_text}" "## Using the finder from C++" _at)
if(_at EQUAL -1)
  message(FATAL_ERROR "${README} has no section \"Using the finder from C++\"")
endif()
string(SUBSTRING "${_text}" ${_at} -1 _text)

# The first fenced block of the given language after the section's heading.
function(readme_block language out)
  string(FIND "${_text}" "```${language}\n" _begin)
  if(_begin EQUAL -1)
    message(FATAL_ERROR "no ${language} block in the README's section")
  endif()
  string(LENGTH "```${language}\n" _fence)
  math(EXPR _begin "${_begin} + ${_fence}")
  string(SUBSTRING "${_text}" ${_begin} -1 _rest)
  string(FIND "${_rest}" "```" _end)
  string(SUBSTRING "${_rest}" 0 ${_end} _block)
  set(${out} "${_block}" PARENT_SCOPE)
endfunction()

readme_block(cpp _program)
readme_block(cmake _cmake)
file(WRITE ${OUT}/main.cpp "${_program}")
file(WRITE ${OUT}/CMakeLists.txt
     "cmake_minimum_required(VERSION 3.25)\nproject(ReadmeExample LANGUAGES CXX)\nadd_executable(app main.cpp)\n${_cmake}")
