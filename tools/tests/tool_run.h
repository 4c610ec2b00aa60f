// What the tests that run zil-expand as a program share: the exit code of a
// finished std::system command, and the whole of a file the command wrote.
#ifndef ZIL_TOOLS_TESTS_TOOL_RUN_H
#define ZIL_TOOLS_TESTS_TOOL_RUN_H

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace zil::tool_run {

// The exit code of a finished std::system command; -1 when it did not exit.
inline int exit_code(int status) {
#ifdef _WIN32
  return status;
#else
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
}

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace zil::tool_run

#endif  // ZIL_TOOLS_TESTS_TOOL_RUN_H
