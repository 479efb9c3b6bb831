// Runs a command as the end-to-end tests need it: in a directory, in a new session with no
// controlling terminal, standard input from /dev/null, its output and status collected.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace luvic::testing {

struct CommandResult {
  int status = -1;  // the exit status, or -1 when the command did not exit normally
  std::string out;
  std::string err;
};

inline std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

inline CommandResult run_command(const std::vector<std::string>& command,
                                 const std::string& directory) {
  char out_name[] = "/tmp/luvic-out-XXXXXX";
  char err_name[] = "/tmp/luvic-err-XXXXXX";
  int out = mkstemp(out_name);
  int err = mkstemp(err_name);
  CommandResult result;
  pid_t child = fork();
  if (child == 0) {
    setsid();
    int in = open("/dev/null", O_RDONLY);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    if (chdir(directory.c_str()) != 0) _exit(126);
    std::vector<char*> argv;
    for (const std::string& part : command) argv.push_back(const_cast<char*>(part.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) {
    result.status = WEXITSTATUS(status);
  }
  close(out);
  close(err);
  result.out = slurp(out_name);
  result.err = slurp(err_name);
  unlink(out_name);
  unlink(err_name);
  return result;
}

}  // namespace luvic::testing
