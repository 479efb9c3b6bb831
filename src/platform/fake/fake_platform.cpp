// FakePlatform: files in a map, readings from queues, everything recorded.
#include "platform/fake/fake_platform.hpp"

#include <algorithm>

#include "platform/shared/dos_name.hpp"
#include "platform/shared/output_decision.hpp"
#include "platform/shared/put_output.hpp"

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
    case FakeOperation::remove:
      return "remove";
  }
  return "?";
}

const char* crash_name(FakeCrash crash) {
  switch (crash) {
    case FakeCrash::power_cut:
      return "PowerCut";
    case FakeCrash::names_written:
      return "NamesWritten";
    case FakeCrash::data_written:
      return "DataWritten";
    case FakeCrash::process_killed:
      return "ProcessKilled";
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
  // The name ".\sub\\a.txt" arrives as "./sub//a.txt" and leaves as "sub/a.txt": the "." and the
  // empty step are dropped. A ".." step is kept as it is.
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
// Where the fake keeps what a run leaves in the system's temporary directory.
const std::string kTemporaryDirectory = "/tmp/";

const FileError kFakeFailure{FileErrorKind::other, "Input/output error (the fake's)"};
const FileError kFakeRefusal{FileErrorKind::refused, "Operation not permitted (the fake's)"};

FileError failure(const std::string& path) {
  return {kFakeFailure.kind, kFakeFailure.reason, path};
}

// Reads from a file as a descriptor does: the file it was opened on, whatever its name is later.
class FakeInputFile final : public InputFile {
 public:
  FakeInputFile(FakeFileSystem& files, std::string name, std::shared_ptr<FakeNode> node,
                bool seekable)
      : files_(files), name_(std::move(name)), node_(std::move(node)), seekable_(seekable) {}
  ReadResult read(std::span<std::uint8_t> into) override {
    if (closed_) return {0, failure(name_)};
    if (!files_.happens(FakeOperation::read, name_)) return {0, files_.fault(failure(name_))};
    const std::string& bytes = node_->bytes;
    if (position_ >= bytes.size()) return {0, {}};
    std::size_t n = std::min({into.size(), bytes.size() - position_, files_.read_chunk()});
    std::copy_n(bytes.data() + position_, n, into.data());
    position_ += n;
    return {n, {}};
  }
  FileError seek(std::uint64_t offset) override {
    if (closed_) return failure(name_);
    if (!seekable_) return {FileErrorKind::other, "Illegal seek (the fake's)", name_};
    position_ = offset;
    return {};
  }
  FileError close() override {
    if (closed_) return {};
    closed_ = true;
    return files_.happens(FakeOperation::close, name_) ? FileError{} : failure(name_);
  }
  FileIdentity identity() override {
    if (name_ == kStandardInput) return {};
    return {1, node_->inode, true};
  }

 private:
  FakeFileSystem& files_;
  std::string name_;
  std::shared_ptr<FakeNode> node_;
  bool seekable_;
  std::size_t position_ = 0;
  bool closed_ = false;
};

class FakeRecordFile final : public RecordFile {
 public:
  FakeRecordFile(FakeFileSystem& files, std::string name, std::shared_ptr<FakeNode> node)
      : files_(files), name_(std::move(name)), node_(std::move(node)), size_(node_->bytes.size()) {}
  std::uint64_t size() override { return size_; }
  ReadResult read_at(std::uint64_t offset, std::span<std::uint8_t> into) override {
    if (!files_.happens(FakeOperation::read, name_)) return {0, files_.fault(failure(name_))};
    const std::string& bytes = node_->bytes;
    if (offset >= bytes.size()) return {0, {}};
    std::size_t n = std::min<std::size_t>(into.size(), bytes.size() - offset);
    std::copy_n(bytes.data() + offset, n, into.data());
    return {n, {}};
  }
  FileError close() override {
    return files_.happens(FakeOperation::close, name_) ? FileError{} : failure(name_);
  }

 private:
  FakeFileSystem& files_;
  std::string name_;
  std::shared_ptr<FakeNode> node_;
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
  // A stream has no offsets and no length, so the operations that need them fail. sync() and
  // close() here succeed without being counted, so no fault can be set on them.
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
  FileError write(std::string_view bytes) override { return first(output_->write(bytes)); }
  FileError flush() override {
    if (!files_.happens(FakeOperation::flush, name_)) return first(failure(name_));
    return first(output_->flush());
  }
  FileError commit() override {
    if (!files_.happens(FakeOperation::close, name_)) return first(failure(name_));
    return first(output_->commit());
  }

 private:
  // The first failure, the fake's own or the output's, is what every later call gives.
  FileError first(FileError error) {
    if (error.failed() && !error_.failed()) error_ = std::move(error);
    return error_;
  }

  FakeFileSystem& files_;
  std::string name_;
  std::unique_ptr<OutputFile> output_;
  FileError error_;
};

// An open file: a stored file (the old output, a stage beside it, a kept copy), or a stage's
// bytes apart, which no name holds. Its operations are named by `name`, the output's file.
class FakeFile final : public SystemFile {
 public:
  FakeFile(FakeFileSystem& files, std::string name, std::shared_ptr<FakeNode> node,
           bool named = true)
      : files_(files), name_(std::move(name)), node_(std::move(node)), named_(named) {}

  FileError write(std::string_view data) override { return write_at(node_->bytes.size(), data); }
  FileError write_at(std::uint64_t offset, std::string_view data) override {
    if (!files_.happens(FakeOperation::write, name_)) return failure(name_);
    std::string& stored = node_->bytes;
    if (stored.size() < offset + data.size()) stored.resize(offset + data.size(), '\0');
    stored.replace(offset, data.size(), data);
    return {};
  }
  FileError read_at(std::uint64_t offset, std::span<std::uint8_t> into,
                    std::size_t& count) override {
    const std::string& stored = node_->bytes;
    count =
        offset >= stored.size() ? 0 : std::min<std::size_t>(into.size(), stored.size() - offset);
    std::copy_n(stored.data() + offset, count, into.data());
    return {};
  }
  FileError length(std::uint64_t& size) override {
    size = node_->bytes.size();
    return {};
  }
  FileError set_length(std::uint64_t size) override {
    if (!files_.happens(FakeOperation::truncate, name_)) return failure(name_);
    node_->bytes.resize(size, '\0');
    return {};
  }
  // Bytes, size, mode and attributes, as fsync covers them.
  FileError sync() override {
    if (!files_.happens(FakeOperation::sync, name_)) return failure(name_);
    node_->sync();
    return {};
  }
  FileStamp stamp() override { return named_ ? files_.stamp_of(node_) : FileStamp{}; }
  FileError close() override { return {}; }

  const std::string& file_name() const { return name_; }
  FakeNode& node() { return *node_; }

 private:
  FakeFileSystem& files_;
  std::string name_;
  std::shared_ptr<FakeNode> node_;
  bool named_;
};

// A stage: a stored file under a temporary name beside the output, or bytes of its own apart.
class FakeStage final : public Stage {
 public:
  FakeStage(FakeFileSystem& files, std::string name, std::string stored_name,
            std::shared_ptr<FakeNode> node)
      : files_(files),
        file_(files, std::move(name), std::move(node), !stored_name.empty()),
        stored_name_(std::move(stored_name)) {
    if (!stored_name_.empty()) files_.stage_opened(stored_name_);
  }
  ~FakeStage() override {
    if (stored_name_.empty()) return;
    files_.stage_closed(stored_name_);
    if (files_.happens(FakeOperation::remove, stored_name_)) files_.unlink_name(stored_name_);
  }
  FileError sync() override {
    files_.run_during_commit();
    return file_.sync();
  }
  // The stage's close once it has the output's name.
  FileError close() override {
    if (closed_) return {};
    closed_ = true;
    return files_.happens(FakeOperation::close, file_.file_name()) ? FileError{}
                                                                   : failure(file_.file_name());
  }
  // The old file's mode, given to the stage as fchmod would: durable with the stage's sync.
  FileError keep_metadata(const OutputTarget& target) override {
    if (!files_.happens(FakeOperation::keep, file_.file_name())) {
      return files_.fault(refusal(file_.file_name()));
    }
    if (target.facts.exists) file_.node().mode = target.stamp.mode;
    return {};
  }
  // A rename over the old file; a link where there is none, which fails when a file was made
  // under the name meanwhile.
  FileError take_name(const OutputTarget& target) override {
    const FakeOperation naming = target.facts.exists ? FakeOperation::rename : FakeOperation::link;
    if (!files_.happens(naming, file_.file_name())) return refusal(file_.file_name());
    if (naming == FakeOperation::link) {
      if (files_.node(target.path)) return {FileErrorKind::other, "File exists", target.path};
      files_.link_name(stored_name_, target.path);
      files_.unlink_name(stored_name_);
    } else {
      files_.rename_name(stored_name_, target.path);
    }
    files_.stage_closed(stored_name_);
    stored_name_.clear();
    return {};
  }

 private:
  SystemFile& file() override { return file_; }

  FakeFileSystem& files_;
  FakeFile file_;
  std::string stored_name_;  // while it has one of its own
  bool closed_ = false;
};

FileError not_found(const std::string& path) {
  return {FileErrorKind::not_found, "No such file or directory", path};
}

}  // namespace

namespace {

std::string directory_of(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  return slash == std::string::npos ? "" : name.substr(0, slash);
}

std::string last_part(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

}  // namespace

void FakeFileSystem::add_file(const std::string& name, std::string bytes) {
  std::shared_ptr<FakeNode> made = create(name, 0644);
  made->bytes = std::move(bytes);
  made->sync();
  durable_[name] = files_[name];
}

void FakeFileSystem::add_directory(const std::string& name) {
  files_[name] = durable_[name] = {true, nullptr, ""};
}

void FakeFileSystem::add_link(const std::string& name, const std::string& target) {
  files_[name] = durable_[name] = {false, nullptr, target};
}

void FakeFileSystem::add_hard_link(const std::string& existing, const std::string& name) {
  files_[name] = durable_[name] = files_.at(existing);
}

void FakeFileSystem::make_read_only(const std::string& name) {
  if (std::shared_ptr<FakeNode> file = node(name)) file->read_only = file->synced_read_only = true;
}

void FakeFileSystem::set_links(const std::string& name, unsigned long links) {
  std::shared_ptr<FakeNode> file = node(name);
  if (!file) return;
  const unsigned long listed = stamp_of(file).links - file->other_links;
  file->other_links = links > listed ? links - listed : 0;
}

void FakeFileSystem::remove(const std::string& name) {
  files_.erase(name);
  durable_.erase(name);
}

void FakeFileSystem::set_mode(const std::string& name, std::uint32_t mode) {
  if (std::shared_ptr<FakeNode> file = node(name)) file->mode = file->synced_mode = mode;
}

std::optional<std::string> FakeFileSystem::file(const std::string& name) const {
  auto it = files_.find(name);
  if (it == files_.end() || !it->second.node) return std::nullopt;
  return it->second.node->bytes;
}

std::optional<std::uint32_t> FakeFileSystem::mode_of(const std::string& name) const {
  std::shared_ptr<FakeNode> file = node(name);
  if (!file) return std::nullopt;
  return stamp_of(file).mode;
}

std::optional<std::string> FakeFileSystem::link_of(const std::string& name) const {
  auto it = files_.find(name);
  if (it == files_.end() || it->second.link.empty()) return std::nullopt;
  return it->second.link;
}

std::vector<std::string> FakeFileSystem::names() const {
  std::vector<std::string> names;
  // The map yields names in byte order, directories and stages not yet named included.
  for (const auto& [name, entry] : files_) names.push_back(name);
  return names;
}

int FakeFileSystem::count(FakeOperation operation) const {
  auto it = counts_.find(operation);
  return it == counts_.end() ? 0 : it->second;
}

bool FakeFileSystem::happens(FakeOperation operation, const std::string& name) {
  if (crash_at_ && !crashed_ && events_.size() >= crash_at_->first) crash(crash_at_->second);
  if (crashed_) return false;
  ++counts_[operation];
  const int on_file = ++named_counts_[{operation, name}];
  events_.push_back(std::string(operation_name(operation)) + " " + name);
  auto fault = named_faults_.find({operation, name, on_file});
  if (fault == named_faults_.end()) return true;
  fault_kind_ = fault->second;
  return false;
}

FileError FakeFileSystem::fault(FileError usual) const {
  if (fault_kind_ != FileErrorKind::none) usual.kind = fault_kind_;
  return usual;
}

void FakeFileSystem::crash(FakeCrash crash) {
  crashed_ = true;
  if (crash == FakeCrash::process_killed) return;
  if (crash != FakeCrash::names_written) files_ = durable_;
  if (crash == FakeCrash::data_written) return;
  for (auto& [name, entry] : files_) {
    if (!entry.node) continue;
    entry.node->bytes = entry.node->synced_bytes;
    entry.node->mode = entry.node->synced_mode;
    entry.node->read_only = entry.node->synced_read_only;
  }
}

void FakeFileSystem::restart() {
  durable_ = files_;
  for (auto& [name, entry] : files_) {
    if (entry.node) entry.node->sync();
  }
  crash_at_.reset();
  crashed_ = false;
  named_faults_.clear();
  counts_.clear();
  named_counts_.clear();
  events_.clear();
  during_commit_ = nullptr;
  after_lock_ = nullptr;
  live_stages_.clear();
}

std::string FakeFileSystem::resolved(const std::string& name) const {
  std::string at = name;
  for (int step = 0; step < 8; ++step) {
    auto it = files_.find(at);
    if (it == files_.end() || it->second.link.empty()) return at;
    const std::string& to = it->second.link;
    const std::string from = directory_of(at);
    at = to.starts_with('/') || from.empty() ? to : from + "/" + to;
  }
  return at;
}

std::shared_ptr<FakeNode> FakeFileSystem::node(const std::string& name) const {
  auto it = files_.find(resolved(name));
  return it == files_.end() ? nullptr : it->second.node;
}

FileStamp FakeFileSystem::stamp_of(const std::shared_ptr<FakeNode>& file) const {
  if (!file) return {};
  FileStamp stamp;
  stamp.identity = {1, file->inode, true};
  stamp.mode = file->read_only ? file->mode & 0555 : file->mode;
  stamp.links = file->other_links;
  for (const auto& [name, entry] : files_) stamp.links += entry.node == file ? 1 : 0;
  stamp.regular = true;
  return stamp;
}

std::shared_ptr<FakeNode> FakeFileSystem::create(const std::string& name, std::uint32_t mode) {
  auto made = std::make_shared<FakeNode>();
  made->inode = next_inode_++;
  made->mode = made->synced_mode = mode;
  files_[name] = {false, made, ""};
  return made;
}

void FakeFileSystem::link_name(const std::string& from, const std::string& to) {
  files_[to] = files_.at(from);
}

void FakeFileSystem::rename_name(const std::string& from, const std::string& to) {
  files_[to] = files_.at(from);
  files_.erase(from);
}

void FakeFileSystem::unlink_name(const std::string& name) { files_.erase(name); }

void FakeFileSystem::remove_stale_stages(const std::string& directory) {
  std::vector<std::string> stale;
  for (const auto& [name, entry] : files_) {
    const std::string last = last_part(name);
    if (directory_of(name) == directory && last.starts_with(".luvic-") && last.ends_with(".tmp") &&
        !live_stages_.count(name)) {
      stale.push_back(name);
    }
  }
  for (const std::string& name : stale) {
    if (happens(FakeOperation::remove, name)) unlink_name(name);
  }
}

std::optional<std::string> FakeFileSystem::find(const std::string& name) const {
  // Directories are passed over, so one does not hide a file: with a directory "DATA" and a file
  // "data" stored, asking for "DATA" finds "data".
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
    // A stored path implies its folders: "a/b/c.txt" adds "a" and "a/b" though neither was added
    // as a directory. Repeats do no harm, because equal spellings give the same result.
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
  if (name.empty()) {
    return std::make_unique<FakeInputFile>(*this, kStandardInput, standard_input_, false);
  }
  std::optional<std::string> found = find(path);
  if (!found) {
    return files_.count(path) ? FileError{FileErrorKind::is_directory, "Is a directory", path}
                              : not_found(path);
  }
  std::shared_ptr<FakeNode> file = node(*found);
  if (!file) return not_found(path);
  return std::make_unique<FakeInputFile>(*this, *found, std::move(file), true);
}

Opened<RecordFile> FakeFileSystem::open_records(std::string_view name) {
  std::string path = fake_path(name);
  if (!happens(FakeOperation::open, path)) return failure(path);
  std::optional<std::string> found = find(path);
  std::shared_ptr<FakeNode> file = found ? node(*found) : nullptr;
  if (!file) return not_found(path);
  return std::make_unique<FakeRecordFile>(*this, *found, std::move(file));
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
  target.named = target.path;
  if (link_of(target.path)) {
    // A link is followed; one to a file yet to be made leads to a new output there.
    target.path = resolved(target.path);
    target.dangling_link = !files_.count(target.path);
  }
  target.directory = facts.directory ? directory : directory_of(target.path);
  target.shown = target.path;
  if (auto it = files_.find(target.path); it != files_.end()) {
    facts.exists = true;
    facts.directory = it->second.directory;
    if (std::shared_ptr<FakeNode> file = it->second.node) {
      facts.write_bits = !file->read_only;
      target.stamp = stamp_of(file);
      facts.links = target.stamp.links;
    }
  }
  return target;
}

FileError FakeFileSystem::predict_new_file(const OutputTarget& target) {
  // Compared by exact spelling. make_stage asks this same question, so the prediction and the
  // attempt agree.
  if (closed_directories_.count(target.directory)) {
    return {FileErrorKind::refused, "Permission denied (the fake's)"};
  }
  return {};
}

Opened<Stage> FakeFileSystem::make_stage(const OutputTarget& target, StagePlace place) {
  if (!happens(FakeOperation::stage, target.path)) return failure(target.path);
  if (place == StagePlace::apart) {
    auto apart = std::make_shared<FakeNode>();
    apart->inode = next_inode_++;
    return std::make_unique<FakeStage>(*this, target.path, "", std::move(apart));
  }
  if (FileError closed = predict_new_file(target); closed.failed()) return closed;
  // A run that died left its stage here under its own name.
  remove_stale_stages(target.directory);
  const std::string stored = (target.directory.empty() ? "" : target.directory + "/") + ".luvic-" +
                             std::to_string(++stages_made_) + ".tmp";
  std::shared_ptr<FakeNode> made = create(stored, 0644);
  return std::make_unique<FakeStage>(*this, target.path, stored, std::move(made));
}

Opened<SystemFile> FakeFileSystem::make_kept_file(const OutputTarget& target, std::string& where) {
  if (!happens(FakeOperation::stage, target.path)) return failure(target.path);
  where =
      kTemporaryDirectory + last_part(target.path) + "." + std::to_string(++stages_made_) + ".old";
  return std::make_unique<FakeFile>(*this, target.path, create(where, 0600));
}

Opened<SystemFile> FakeFileSystem::open_target(const OutputTarget& target) {
  if (target.descriptor >= 0) return std::make_unique<FakeStandardOutput>(*this);
  std::shared_ptr<FakeNode> file = node(target.path);
  if (!file) return not_found(target.path);
  return std::make_unique<FakeFile>(*this, target.path, std::move(file));
}

FileError FakeFileSystem::lock(SystemFile& file) {
  const std::string& name = static_cast<FakeFile&>(file).file_name();
  if (!happens(FakeOperation::lock, name)) return failure(name);
  run_after_lock();
  return {};
}

FileStamp FakeFileSystem::stamp_now(const OutputTarget& target) {
  return stamp_of(node(target.path));
}

FileError FakeFileSystem::sync_directory(const OutputTarget& target) {
  if (!happens(FakeOperation::directory_sync, target.path)) return failure(target.path);
  std::erase_if(durable_,
                [&](const auto& item) { return directory_of(item.first) == target.directory; });
  for (const auto& [name, entry] : files_) {
    if (directory_of(name) == target.directory) durable_[name] = entry;
  }
  return {};
}

std::unique_ptr<InterruptHold> FakeFileSystem::hold_interrupts() {
  return std::make_unique<InterruptHold>();
}

Opened<OutputFile> FakeFileSystem::create_output(std::string_view name,
                                                 FileIdentity template_file) {
  const std::string path = name.empty() ? kStandardOutput : fake_path(name);
  // Open, flush and close are logged under the name as asked, while the primitives use the
  // target's path. A new "out.txt" is opened as "out.txt" but staged as "OUT.TXT", and faults must
  // be set accordingly.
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
  // An empty result covers a missing file and a directory, as well as the empty name above.
  return find(fake_path(name)).value_or(std::string());
}

ClockDate FakeClock::date() {
  readings.push_back("date");
  ClockDate date = dates.front();
  // The last reading stays in the queue, so dates A and B give A, B, B and so on. A test must
  // leave at least one reading, as front() needs it.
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
  // With n = 6, queued draws 2 and 9 give 2 and 5, and an empty queue gives 0. Zero is handled
  // apart because n - 1 would wrap to the largest value; it still uses up a draw.
  return n == 0 ? 0 : std::min(draw, n - 1);
}

void FakeSpeaker::start_tone(unsigned hertz) { events.push_back("tone " + std::to_string(hertz)); }
void FakeSpeaker::stop_tone() { events.push_back("silence"); }
// The wait is only recorded, so no time passes.
void FakeSpeaker::wait_ms(unsigned milliseconds) {
  events.push_back("wait " + std::to_string(milliseconds));
}

void FakeTerminal::write(std::string_view bytes) {
  written.append(bytes);
  // The running length lets a test cut `written` back into its writes: 3 bytes and then 5 record 3
  // and 8.
  paints.push_back(written.size());
}

std::unique_ptr<std::uint8_t[]> FakeMemory::reserve(std::size_t bytes) {
  // Recorded before the failure check, so refused requests are listed too.
  reserved.push_back(bytes);
  if (fails) return nullptr;
  return std::make_unique<std::uint8_t[]>(bytes);
}

}  // namespace luvic
