// Running luvic.exe under Wine: finding Wine, its prefixes, and one server kept up for all the
// runs.
#include "end_to_end/windows/wine_run.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace luvic::e2e {

using namespace luvic::test_support;  // the test kit

namespace fs = std::filesystem;

namespace {

// The first of `names` found in the test environment's PATH, else `fallback`.
std::string find_command(std::initializer_list<const char*> names, const char* fallback) {
  std::istringstream path(base_environment()["PATH"]);
  std::vector<std::string> directories;
  for (std::string directory; std::getline(path, directory, ':');) {
    directories.push_back(directory);
  }
  for (const char* name : names) {
    for (const std::string& directory : directories) {
      const fs::path candidate = fs::path(directory) / name;
      if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
  }
  return fallback;
}

// Debian's wine package puts "wine" on PATH; wine64 alone has only its loader in /usr/lib/wine.
const std::string& wine_command() {
  static const std::string command = find_command({"wine", "wine64"}, "/usr/lib/wine/wine64");
  return command;
}

const std::string& wineserver_command() {
  static const std::string command =
      find_command({"wineserver", "wineserver64"}, "/usr/lib/wine/wineserver64");
  return command;
}

// The test user's prefix: in the build tree, made by the first run of the test binary.
std::string wine_prefix() { return LUVIC_WINE_PREFIX; }

// What Wine is run with: quiet, no installers or menus, no display.
Environment wine_environment(const Environment& extra) {
  Environment environment = luvic_environment(extra);
  environment["WINEDEBUG"] = "-all";
  // No Mono or Gecko installer, and no menu entries made in $HOME (/tmp, shared by all users).
  environment["WINEDLLOVERRIDES"] = "mscoree,mshtml=;winemenubuilder.exe=d";
  // A faked clock must not fake the files' times too: Wine would take its prefix for outdated
  // and rebuild it (seconds, and a line on standard error) at every change of clock.
  // ('1' as a char: = "1" here is a g++ 12 false positive at -O3 (-Wrestrict).)
  if (environment.contains("FAKETIME")) environment["NO_FAKE_STAT"] = '1';
  return environment;
}

ProcessResult wine_process(const std::string& prefix, const std::string& program,
                           std::vector<std::string> arguments, const fs::path& directory,
                           const ProcessOptions& options) {
  ProcessOptions process;
  process.arguments = std::move(arguments);
  process.directory = directory;
  process.input = options.input;
  process.environment = wine_environment(options.environment);
  process.environment["WINEPREFIX"] = prefix;
  process.timeout = options.timeout;
  process.while_running = options.while_running;
  process.user = options.user;
  return run_process(program, process);
}

// wineboot takes seconds (more on a machine's first start); the time is shown.
void make_prefix(const std::string& prefix, std::optional<uid_t> user) {
  if (fs::exists(fs::path(prefix) / "system.reg")) return;
  const auto start = std::chrono::steady_clock::now();
  ProcessResult boot = wine_process(prefix, wine_command(), {"wineboot", "-i"}, "/",
                                    {.user = user, .timeout = std::chrono::minutes(5)});
  wine_process(prefix, wineserver_command(), {"-w"}, "/",
               {.user = user, .timeout = std::chrono::minutes(1)});
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  std::printf("Wine prefix %s made in %.1f s (wineboot status %d)\n", prefix.c_str(), took.count(),
              boot.exit_status);
}

// Stops the prefix's server and removes the directory Wine keeps for it in /tmp, which outlives
// the server: Debian's Wine names it in the prefix's file "wineserver" (/tmp/wine-XXXXXX, made
// again when needed); Wine's own default is /tmp/.wine-UID/server-DEV-INODE, in a directory that
// the user's other prefixes share, removed only when left empty.
void stop_server(const std::string& prefix, std::optional<uid_t> user) {
  struct stat prefix_status {};
  const bool found = stat(prefix.c_str(), &prefix_status) == 0;
  std::string recorded;
  std::getline(std::ifstream(fs::path(prefix) / "wineserver"), recorded);
  wine_process(prefix, wineserver_command(), {"-k"}, "/", {.user = user});
  std::error_code ignored;
  // Only a name of Wine's own making, never a path that leads elsewhere.
  if (recorded.starts_with("wine-") && recorded.find('/') == std::string::npos) {
    fs::remove_all(fs::path("/tmp") / recorded, ignored);
  }
  if (!found) return;
  const fs::path servers = "/tmp/.wine-" + std::to_string(user.value_or(geteuid()));
  char name[64];
  std::snprintf(name, sizeof name, "server-%llx-%llx",
                static_cast<unsigned long long>(prefix_status.st_dev),
                static_cast<unsigned long long>(prefix_status.st_ino));
  fs::remove_all(servers / name, ignored);
  fs::remove(servers, ignored);  // only when empty: other prefixes' servers stay
}

// Each wine command would otherwise start a server of its own and wait for it to go (0.7 s a run):
// one persistent server for the whole test binary makes a run take about 0.1 s.
class WineServer : public testing::Environment {
 public:
  void SetUp() override {
    if (!windows_program()) return;
    make_prefix(wine_prefix(), std::nullopt);
    // Fails only when a server is up already, which serves as well.
    wine_process(wine_prefix(), wineserver_command(), {"-p"}, "/", {});
  }
  void TearDown() override {
    if (windows_program()) stop_server(wine_prefix(), std::nullopt);
  }
};

[[maybe_unused]] testing::Environment* const kWineServer =
    testing::AddGlobalTestEnvironment(new WineServer);

// Wine takes only a prefix its user owns: another user gets one of its own under /tmp, with a
// copy of luvic.exe it can read, both removed when the tests end.
class OtherUserWine {
 public:
  explicit OtherUserWine(uid_t user) : user_(user) {
    const char* name = directory_.c_str();
    chmod(name, 0755);
    if (chown(name, user, user) != 0) throw std::runtime_error("chown failed");
    program_ = (directory_ / "luvic.exe").string();
    fs::copy_file(*windows_program(), program_);
    chmod(program_.c_str(), 0644);
    make_prefix(prefix(), user_);
  }
  ~OtherUserWine() { stop_server(prefix(), user_); }
  std::string prefix() const { return (directory_ / "prefix").string(); }
  const std::string& program() const { return program_; }

 private:
  uid_t user_;
  ScratchDirectory scratch_;
  fs::path directory_ = scratch_.path();
  std::string program_;
};

const OtherUserWine& other_user_wine(uid_t user) {
  static std::map<uid_t, std::unique_ptr<OtherUserWine>> users;
  std::unique_ptr<OtherUserWine>& wine = users[user];
  if (!wine) wine = std::make_unique<OtherUserWine>(user);
  return *wine;
}

}  // namespace

std::optional<std::string> windows_program() {
  const char* program = getenv("LUVIC_TEST_WINDOWS_PROGRAM");
  if (!program || !*program) return std::nullopt;
  return fs::absolute(program).string();
}

ProcessResult run_wine(const ScratchDirectory& directory, std::vector<std::string> command,
                       const ProcessOptions& options) {
  const std::string prefix = options.user ? other_user_wine(*options.user).prefix() : wine_prefix();
  return wine_process(prefix, wine_command(), std::move(command), directory.path(), options);
}

std::string windows_text(std::string_view utf8) {
  static const std::map<std::string_view, char> kCodePage437 = {
      {"\u00E4", '\x84'}, {"\u00F6", '\x94'}, {"\u2192", '?'}, {"\u25A0", '\xFE'}};
  std::string text;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    if (byte < 0x80) {
      if (byte == '\n') text += '\r';
      text += utf8[i++];
      continue;
    }
    const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
    const auto found = kCodePage437.find(utf8.substr(i, length));
    if (found == kCodePage437.end()) {
      ADD_FAILURE() << "windows_text knows no code page 437 byte for " << utf8.substr(i, length);
      text += '?';
    } else {
      text += found->second;
    }
    i += length;
  }
  return text;
}

std::vector<std::string> windows_luvic_command(const std::vector<std::string>& arguments) {
  std::vector<std::string> command{wine_command(), *windows_program()};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return command;
}

Environment wine_settings() {
  Environment environment = wine_environment({});
  environment["WINEPREFIX"] = wine_prefix();
  return environment;
}

ProcessResult run_windows_luvic(const ScratchDirectory& directory, const ProcessOptions& options) {
  std::vector<std::string> command{options.user ? other_user_wine(*options.user).program()
                                                : *windows_program()};
  command.insert(command.end(), options.arguments.begin(), options.arguments.end());
  return run_wine(directory, std::move(command), options);
}

}  // namespace luvic::e2e
