// FakePlatform: files in a map, readings from queues, everything recorded.
#include "platform/fake/fake_platform.hpp"

#include <algorithm>

#include "platform/dos_name.hpp"
#include "platform/output_decision.hpp"
#include "platform/put_output.hpp"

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
    case FakeOperation::truncate:
      return "truncate";
    case FakeOperation::directory_sync:
      return "directory-sync";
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

const FileError kFakeFailure{FileErrorKind::other, "Input/output error (the fake's)"};
const FileError kFakeRefusal{FileErrorKind::refused, "Operation not permitted (the fake's)"};

FileError failure(const std::string& path) {
  return {kFakeFailure.kind, kFakeFailure.reason, path};
}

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
  FileError close() override {
    if (closed_) return {};
    closed_ = true;
    return files_.happens(FakeOperation::close, name_) ? FileError{} : failure(name_);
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
  FileError close() override {
    return files_.happens(FakeOperation::close, name_) ? FileError{} : failure(name_);
  }

 private:
  FakeFileSystem& files_;
  std::string name_;
  std::uint64_t size_;
};

FileError refusal(const std::string& path) {
  return {kFakeRefusal.kind, kFakeRefusal.reason, path};
}

// Standard output: the bytes are kept as they come.
class FakeStandardOutput final : public SystemFile {
 public:
  explicit FakeStandardOutput(FakeFileSystem& files) : files_(files) {}
  FileError write(std::string_view bytes) override {
    if (!files_.happens(FakeOperation::write, kStandardOutput)) return failure(kStandardOutput);
    files_.append_standard_output(bytes);
    return {};
  }
  FileError write_at(std::uint64_t, std::string_view) override { return failure(kStandardOutput); }
  FileError read_at(std::uint64_t, std::span<std::uint8_t>, std::size_t&) override {
    return failure(kStandardOutput);
  }
  FileError length(std::uint64_t&) override { return failure(kStandardOutput); }
  FileError set_length(std::uint64_t) override { return failure(kStandardOutput); }
  FileError sync() override { return {}; }
  FileStamp stamp() override { return {}; }
  FileError close() override { return {}; }

 private:
  FakeFileSystem& files_;
};

// The output as a run sees it, with its flush and its commit (close) as fault points too.
class FakeOutputFile final : public OutputFile {
 public:
  FakeOutputFile(FakeFileSystem& files, std::string name, std::unique_ptr<OutputFile> output)
      : files_(files), name_(std::move(name)), output_(std::move(output)) {}
  bool write(std::string_view bytes) override { return output_->write(bytes); }
  bool flush() override {
    if (!files_.happens(FakeOperation::flush, name_)) return fail();
    return output_->flush();
  }
  bool commit() override {
    if (!files_.happens(FakeOperation::close, name_)) return fail();
    return output_->commit();
  }
  FileError error() const override { return error_.failed() ? error_ : output_->error(); }

 private:
  bool fail() {
    if (!error_.failed() && !output_->error().failed()) error_ = failure(name_);
    return false;
  }

  FakeFileSystem& files_;
  std::string name_;
  std::unique_ptr<OutputFile> output_;
  FileError error_;
};

// A file's bytes in a string: a stored file's (by its stored name), or a stage's own when it
// has none. Its operations are named by `name`, the output's file.
class FakeFile final : public SystemFile {
 public:
  FakeFile(FakeFileSystem& files, std::string name, std::string stored_name, FileStamp stamp = {})
      : files_(files),
        name_(std::move(name)),
        stored_name_(std::move(stored_name)),
        stamp_(stamp) {}

  FileError write(std::string_view data) override {
    const std::string* stored = bytes();
    return write_at(stored ? stored->size() : 0, data);
  }
  FileError write_at(std::uint64_t offset, std::string_view data) override {
    if (!files_.happens(FakeOperation::write, name_)) return failure(name_);
    std::string* stored = bytes();
    if (stored == nullptr) return failure(name_);
    if (stored->size() < offset + data.size()) stored->resize(offset + data.size(), '\0');
    stored->replace(offset, data.size(), data);
    return {};
  }
  FileError read_at(std::uint64_t offset, std::span<std::uint8_t> into,
                    std::size_t& count) override {
    const std::string* stored = bytes();
    if (stored == nullptr) return failure(name_);
    count =
        offset >= stored->size() ? 0 : std::min<std::size_t>(into.size(), stored->size() - offset);
    std::copy_n(stored->data() + offset, count, into.data());
    return {};
  }
  FileError length(std::uint64_t& size) override {
    const std::string* stored = bytes();
    size = stored ? stored->size() : 0;
    return {};
  }
  FileError set_length(std::uint64_t size) override {
    if (!files_.happens(FakeOperation::truncate, name_)) return failure(name_);
    if (std::string* stored = bytes()) stored->resize(size, '\0');
    return {};
  }
  FileError sync() override {
    return files_.happens(FakeOperation::sync, name_) ? FileError{} : failure(name_);
  }
  FileStamp stamp() override { return stamp_; }
  FileError close() override { return {}; }

  const std::string& file_name() const { return name_; }
  const std::string& stored_name() const { return stored_name_; }
  void forget_stored_name() { stored_name_.clear(); }

 private:
  std::string* bytes() { return stored_name_.empty() ? &own_ : files_.bytes_of(stored_name_); }

  FakeFileSystem& files_;
  std::string name_;
  std::string stored_name_;
  std::string own_;
  FileStamp stamp_;
};

// A stage: a stored file under a temporary name beside the output, or bytes of its own apart.
class FakeStage final : public Stage {
 public:
  FakeStage(FakeFileSystem& files, std::string name, std::string stored_name)
      : files_(files), file_(files, std::move(name), std::move(stored_name)) {}
  ~FakeStage() override {
    if (!file_.stored_name().empty()) files_.remove(file_.stored_name());
  }
  FileError sync() override {
    files_.run_during_commit();
    return file_.sync();
  }
  FileError keep_metadata(const OutputTarget& target) override {
    if (target.facts.exists && !files_.happens(FakeOperation::keep, file_.file_name())) {
      return refusal(file_.file_name());
    }
    return {};
  }
  FileError take_name(const OutputTarget& target) override {
    const FakeOperation naming = target.facts.exists ? FakeOperation::rename : FakeOperation::link;
    if (!files_.happens(naming, file_.file_name())) return refusal(file_.file_name());
    files_.rename_into(file_.stored_name(), target.path);
    file_.forget_stored_name();
    return {};
  }

 private:
  SystemFile& file() override { return file_; }

  FakeFileSystem& files_;
  FakeFile file_;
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
  ++counts_[operation];
  const int on_file = ++named_counts_[{operation, name}];
  events_.push_back(std::string(operation_name(operation)) + " " + name);
  return named_faults_.count({operation, name, on_file}) == 0;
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

std::optional<std::string> FakeFileSystem::find_output_entry(const std::string& name) const {
  std::vector<std::string> stored = names();
  std::size_t match = match_dos_name(name, stored, [](const std::string&) { return true; });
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

FileStamp FakeFileSystem::stamp_of(const std::string& name) const {
  auto it = files_.find(name);
  if (it == files_.end()) return {};
  FileStamp stamp;
  stamp.identity = {1, it->second.inode, true};
  stamp.mode = it->second.read_only ? it->second.mode & 0555 : it->second.mode;
  stamp.links = it->second.links;
  stamp.regular = !it->second.directory;
  return stamp;
}

std::string* FakeFileSystem::bytes_of(const std::string& name) {
  auto it = files_.find(name);
  return it == files_.end() ? nullptr : &it->second.bytes;
}

void FakeFileSystem::rename_into(const std::string& stage, const std::string& name) {
  Entry moved = files_[stage];
  files_.erase(stage);
  const auto old = files_.find(name);
  if (old != files_.end()) moved.mode = old->second.mode;
  moved.inode = next_inode_++;
  files_[name] = std::move(moved);
}

OutputTarget FakeFileSystem::find_output(std::string_view name) {
  OutputTarget target;
  if (name.empty()) {
    target.descriptor = 1;
    target.facts.exists = true;
    target.facts.regular = false;
    target.shown = "standard output";
    return target;
  }
  const std::string path = fake_path(name);
  OutputFacts& facts = target.facts;
  target.path = path;
  const std::size_t slash = path.rfind('/');
  const std::string directory = slash == std::string::npos ? "" : path.substr(0, slash);
  if (path.empty() || path.back() == '/') {
    facts.exists = facts.directory = true;  // a name ending in a separator is a directory
  } else if (files_.count(path)) {
    target.path = path;
  } else if (std::optional<std::string> existing = find_output_entry(path)) {
    target.path = *existing;
  } else {
    // A new file goes into an existing directory only, found as any name is, under the name
    // upper-cased.
    std::optional<std::string> found = directory.empty() ? directory : find_directory(directory);
    if (!found) facts.lookup = not_found(path);
    const std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
    target.path = (found && slash != std::string::npos ? *found + "/" : "") + ascii_upper(last);
  }
  target.directory = directory;
  target.shown = target.path;
  if (auto it = files_.find(target.path); it != files_.end()) {
    facts.exists = true;
    facts.directory = it->second.directory;
    facts.write_bits = !it->second.read_only;
    facts.links = it->second.links;
    target.stamp = stamp_of(target.path);
  }
  return target;
}

FileError FakeFileSystem::predict_new_file(const OutputTarget& target) {
  if (closed_directories_.count(target.directory)) {
    return {FileErrorKind::refused, "Permission denied (the fake's)"};
  }
  return {};
}

Opened<Stage> FakeFileSystem::make_stage(const OutputTarget& target, StagePlace place) {
  if (!happens(FakeOperation::stage, target.path)) return failure(target.path);
  if (place == StagePlace::apart) return std::make_unique<FakeStage>(*this, target.path, "");
  if (FileError closed = predict_new_file(target); closed.failed()) return closed;
  const std::string stored = (target.directory.empty() ? "" : target.directory + "/") + ".luvic-" +
                             std::to_string(++stages_made_) + ".tmp";
  add_file(stored, "");
  return std::make_unique<FakeStage>(*this, target.path, stored);
}

Opened<SystemFile> FakeFileSystem::open_target(const OutputTarget& target) {
  if (target.descriptor >= 0) return std::make_unique<FakeStandardOutput>(*this);
  return std::make_unique<FakeFile>(*this, target.path, target.path, stamp_of(target.path));
}

FileError FakeFileSystem::lock(SystemFile& file) {
  const std::string& name = static_cast<FakeFile&>(file).file_name();
  return happens(FakeOperation::lock, name) ? FileError{} : failure(name);
}

FileStamp FakeFileSystem::stamp_now(const OutputTarget& target) { return stamp_of(target.path); }

FileError FakeFileSystem::sync_directory(const OutputTarget& target) {
  return happens(FakeOperation::directory_sync, target.path) ? FileError{} : failure(target.path);
}

std::unique_ptr<InterruptHold> FakeFileSystem::hold_interrupts() {
  return std::make_unique<InterruptHold>();
}

Opened<OutputFile> FakeFileSystem::create_output(std::string_view name,
                                                 FileIdentity template_file) {
  const std::string path = name.empty() ? kStandardOutput : fake_path(name);
  if (!happens(FakeOperation::open, path)) return failure(path);
  Opened<OutputFile> output = create_output_file(*this, name, template_file);
  if (!output) return output.error;
  return std::make_unique<FakeOutputFile>(*this, path, std::move(output.file));
}

OutputPlan FakeFileSystem::plan_output(std::string_view name) {
  return plan_output_file(*this, name);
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
