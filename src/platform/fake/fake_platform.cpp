// FakePlatform: files in a map, readings from queues, everything recorded.
#include "platform/fake/fake_platform.hpp"

#include <algorithm>

#include "platform/dos_name.hpp"
#include "platform/output_decision.hpp"

namespace luvic {

const char* operation_name(FakeOperation operation) {
  switch (operation) {
    case FakeOperation::open:
      return "open";
    case FakeOperation::read:
      return "read";
    case FakeOperation::write:
      return "write";
    case FakeOperation::flush:
      return "flush";
    case FakeOperation::close:
      return "close";
    case FakeOperation::rename:
      return "rename";
    case FakeOperation::stage:
      return "stage";
    case FakeOperation::sync:
      return "sync";
    case FakeOperation::lock:
      return "lock";
    case FakeOperation::keep:
      return "keep";
    case FakeOperation::link:
      return "link";
  }
  return "?";
}

namespace {

// The name as the fake stores it: a DOS path with "." steps and doubled separators left out,
// as the real file system reads them.
std::string fake_path(std::string_view name) {
  const std::string path = dos_path(name);
  std::string kept = path.starts_with('/') ? "/" : "";
  std::size_t start = 0;
  while (start < path.size()) {
    std::size_t slash = std::min(path.find('/', start), path.size());
    std::string step = path.substr(start, slash - start);
    if (!step.empty() && step != ".") {
      if (!kept.empty() && kept.back() != '/') kept += '/';
      kept += step;
    }
    start = slash + 1;
  }
  // A name ending in a separator names a directory.
  if (path.ends_with('/') && !kept.empty() && kept.back() != '/') kept += '/';
  return kept;
}

const std::string kStandardInput = "<stdin>";
const std::string kStandardOutput = "<stdout>";

class FakeInputFile final : public InputFile {
 public:
  FakeInputFile(FakeFileSystem& files, std::string name, bool seekable)
      : files_(files), name_(std::move(name)), seekable_(seekable) {}
  ReadResult read(std::span<std::uint8_t> into) override {
    if (closed_ || !files_.happens(FakeOperation::read, name_)) return {0, true};
    const std::string* bytes = files_.contents(name_);
    if (bytes == nullptr || position_ >= bytes->size()) return {0, false};
    std::size_t n = std::min({into.size(), bytes->size() - position_, files_.read_chunk()});
    std::copy_n(bytes->data() + position_, n, into.data());
    position_ += n;
    return {n, false};
  }
  bool seek(std::uint64_t offset) override {
    if (!seekable_ || closed_) return false;
    position_ = offset;
    return true;
  }
  bool close() override {
    if (closed_) return true;
    closed_ = true;
    return files_.happens(FakeOperation::close, name_);
  }
  FileIdentity identity() override {
    if (name_ == kStandardInput) return {};
    return {1, std::hash<std::string>{}(name_), true};
  }

 private:
  FakeFileSystem& files_;
  std::string name_;
  bool seekable_;
  std::size_t position_ = 0;
  bool closed_ = false;
};

class FakeRecordFile final : public RecordFile {
 public:
  FakeRecordFile(FakeFileSystem& files, std::string name)
      : files_(files), name_(std::move(name)), size_(files.contents(name_)->size()) {}
  std::uint64_t size() override { return size_; }
  ReadResult read_at(std::uint64_t offset, std::span<std::uint8_t> into) override {
    if (!files_.happens(FakeOperation::read, name_)) return {0, true};
    const std::string* bytes = files_.contents(name_);
    if (bytes == nullptr || offset >= bytes->size()) return {0, false};
    std::size_t n = std::min<std::size_t>(into.size(), bytes->size() - offset);
    std::copy_n(bytes->data() + offset, n, into.data());
    return {n, false};
  }
  bool close() override { return files_.happens(FakeOperation::close, name_); }

 private:
  FakeFileSystem& files_;
  std::string name_;
  std::uint64_t size_;
};

const FileError kFakeFailure{FileErrorKind::other, "Input/output error (the fake's)"};
const FileError kFakeRefusal{FileErrorKind::refused, "Operation not permitted (the fake's)"};

FileError failure(const std::string& path) {
  return {kFakeFailure.kind, kFakeFailure.reason, path};
}

// The new text is kept apart until commit, then stored under the name, or appended to standard
// output. A replace whose old file's metadata cannot be kept is written in place instead, as the
// real one does.
class FakeOutputFile final : public OutputFile {
 public:
  FakeOutputFile(FakeFileSystem& files, std::string name, OutputWay way, bool exists)
      : files_(files), name_(std::move(name)), way_(way), exists_(exists) {}
  bool write(std::string_view bytes) override {
    if (!files_.happens(FakeOperation::write, name_)) return fail(kFakeFailure);
    pending_.append(bytes);
    return true;
  }
  bool flush() override {
    if (!files_.happens(FakeOperation::flush, name_)) return fail(kFakeFailure);
    if (name_ == kStandardOutput) files_.append_standard_output(pending_), pending_.clear();
    return true;
  }
  bool commit() override {
    if (!files_.happens(FakeOperation::close, name_)) return fail(kFakeFailure);
    if (name_ == kStandardOutput) {
      files_.append_standard_output(pending_);
      return true;
    }
    if (way_ == OutputWay::replace) {
      if (exists_ && !files_.happens(FakeOperation::keep, name_)) {
        way_ = OutputWay::in_place;  // the old file stays and is written in place
      } else {
        if (!files_.happens(FakeOperation::sync, name_)) return fail(kFakeFailure);
        if (!files_.happens(exists_ ? FakeOperation::rename : FakeOperation::link, name_)) {
          return fail(kFakeRefusal);
        }
        files_.store(name_, std::move(pending_));
        return true;
      }
    }
    if (!files_.happens(FakeOperation::lock, name_)) return fail(kFakeFailure);
    files_.store(name_, std::move(pending_));
    // Written in place and not synced: the text is there, but the run reports the failure.
    if (!files_.happens(FakeOperation::sync, name_)) return fail(kFakeFailure);
    return true;
  }
  FileError error() const override { return error_; }

 private:
  bool fail(const FileError& error) {
    if (!error_.failed()) error_ = {error.kind, error.reason, name_};
    return false;
  }

  FakeFileSystem& files_;
  std::string name_;
  OutputWay way_;
  bool exists_;
  std::string pending_;
  FileError error_;
};

FileError not_found(const std::string& path) {
  return {FileErrorKind::not_found, "No such file or directory", path};
}

}  // namespace

std::optional<std::string> FakeFileSystem::file(const std::string& name) const {
  auto it = files_.find(name);
  if (it == files_.end() || it->second.directory) return std::nullopt;
  return it->second.bytes;
}

std::vector<std::string> FakeFileSystem::names() const {
  std::vector<std::string> names;
  for (const auto& [name, entry] : files_) names.push_back(name);
  return names;
}

int FakeFileSystem::count(FakeOperation operation) const {
  auto it = counts_.find(operation);
  return it == counts_.end() ? 0 : it->second;
}

bool FakeFileSystem::happens(FakeOperation operation, const std::string& name) {
  int occurrence = ++counts_[operation];
  events_.push_back(std::string(operation_name(operation)) + " " + name);
  return faults_.count({operation, occurrence}) == 0;
}

const std::string* FakeFileSystem::contents(const std::string& name) const {
  if (name == kStandardInput) return &standard_input_;
  auto it = files_.find(name);
  return it == files_.end() ? nullptr : &it->second.bytes;
}

void FakeFileSystem::store(const std::string& name, std::string bytes) {
  Entry& entry = files_[name];
  entry.bytes = std::move(bytes);
}

std::optional<std::string> FakeFileSystem::find(const std::string& name) const {
  auto usable = [&](const std::string& stored) { return !files_.at(stored).directory; };
  if (files_.count(name) && usable(name)) return name;
  std::vector<std::string> stored = names();
  std::size_t match = match_dos_name(name, stored, usable);
  if (match == std::string::npos) return std::nullopt;
  return stored[match];
}

std::optional<std::string> FakeFileSystem::find_directory(const std::string& directory) const {
  if (directory.empty() || directory == "." || directory == "..") return directory;
  std::vector<std::string> directories;
  for (const auto& [name, entry] : files_) {
    if (entry.directory) directories.push_back(name);
    for (std::size_t slash = name.find('/'); slash != std::string::npos;
         slash = name.find('/', slash + 1)) {
      directories.push_back(name.substr(0, slash));
    }
  }
  std::size_t match =
      match_dos_name(directory, directories, [](const std::string&) { return true; });
  if (match == std::string::npos) return std::nullopt;
  return directories[match];
}

Opened<InputFile> FakeFileSystem::open_text(std::string_view name) {
  std::string path = name.empty() ? kStandardInput : fake_path(name);
  if (!happens(FakeOperation::open, path)) return failure(path);
  if (name.empty()) return std::make_unique<FakeInputFile>(*this, kStandardInput, false);
  std::optional<std::string> found = find(path);
  if (!found) {
    return files_.count(path) ? FileError{FileErrorKind::is_directory, "Is a directory", path}
                              : not_found(path);
  }
  return std::make_unique<FakeInputFile>(*this, *found, true);
}

Opened<RecordFile> FakeFileSystem::open_records(std::string_view name) {
  std::string path = fake_path(name);
  if (!happens(FakeOperation::open, path)) return failure(path);
  std::optional<std::string> found = find(path);
  if (!found) return not_found(path);
  return std::make_unique<FakeRecordFile>(*this, *found);
}

OutputPlan FakeFileSystem::plan(const std::string& path) const {
  OutputFacts facts;
  std::string target = path;
  const std::size_t slash = path.rfind('/');
  const std::string directory = slash == std::string::npos ? "" : path.substr(0, slash);
  if (path.empty() || path.back() == '/') {
    facts.exists = facts.directory = true;  // a name ending in a separator is a directory
  } else if (std::optional<std::string> existing = find(path)) {
    target = *existing;
  } else {
    // A new file goes into an existing directory only, found as any name is, under the name
    // upper-cased.
    std::optional<std::string> found = directory.empty() ? directory : find_directory(directory);
    if (!found) facts.lookup = not_found(path);
    const std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
    target = (found && slash != std::string::npos ? *found + "/" : "") + ascii_upper(last);
  }
  if (auto it = files_.find(target); it != files_.end()) {
    facts.exists = true;
    facts.directory = it->second.directory;
    facts.write_bits = !it->second.read_only;
    facts.links = it->second.links;
  }
  if (closed_directories_.count(directory)) {
    facts.new_file = {FileErrorKind::refused, "Permission denied (the fake's)"};
  }
  OutputPlan decided = decide_output(facts);
  decided.path = target;
  if (decided.error.path.empty()) decided.error.path = target;
  return decided;
}

Opened<OutputFile> FakeFileSystem::create_output(std::string_view name, FileIdentity) {
  std::string path = name.empty() ? kStandardOutput : fake_path(name);
  if (!happens(FakeOperation::open, path)) return failure(path);
  if (name.empty()) {
    return std::make_unique<FakeOutputFile>(*this, kStandardOutput, OutputWay::direct, false);
  }
  OutputPlan decided = plan(path);
  if (decided.way == OutputWay::refuse) return decided.error;
  if (!happens(FakeOperation::stage, decided.path)) return failure(decided.path);
  const bool exists = files_.count(decided.path) > 0;
  return std::make_unique<FakeOutputFile>(*this, decided.path, decided.way, exists);
}

OutputPlan FakeFileSystem::plan_output(std::string_view name) {
  if (name.empty()) return {OutputWay::direct, "", "", {}};
  return plan(fake_path(name));
}

std::string FakeFileSystem::locate(std::string_view name) {
  if (name.empty()) return std::string();
  return find(fake_path(name)).value_or(std::string());
}

ClockDate FakeClock::date() {
  readings.push_back("date");
  ClockDate date = dates.front();
  if (dates.size() > 1) dates.pop_front();
  return date;
}

ClockTime FakeClock::time() {
  readings.push_back("time");
  ClockTime time = times.front();
  if (times.size() > 1) times.pop_front();
  return time;
}

std::uint64_t FakeRandom::below(std::uint64_t n) {
  asked.push_back(n);
  std::uint64_t draw = 0;
  if (!draws.empty()) {
    draw = draws.front();
    draws.pop_front();
  }
  return n == 0 ? 0 : std::min(draw, n - 1);
}

void FakeSpeaker::start_tone(unsigned hertz) { events.push_back("tone " + std::to_string(hertz)); }
void FakeSpeaker::stop_tone() { events.push_back("silence"); }
void FakeSpeaker::wait_ms(unsigned milliseconds) {
  events.push_back("wait " + std::to_string(milliseconds));
}

void FakeTerminal::write(std::string_view bytes) {
  written.append(bytes);
  paints.push_back(written.size());
}

std::unique_ptr<std::uint8_t[]> FakeMemory::reserve(std::size_t bytes) {
  reserved.push_back(bytes);
  if (fails) return nullptr;
  return std::make_unique<std::uint8_t[]>(bytes);
}

}  // namespace luvic
