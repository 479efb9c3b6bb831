// FakePlatform: files in a map, readings from queues, everything recorded.
#include "platform/fake/fake_platform.hpp"

#include <algorithm>

#include "platform/dos_name.hpp"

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
  }
  return "?";
}

namespace {

// The name as the fake stores it: a DOS path with "." steps and doubled separators left out,
// as the real file system reads them.
std::string fake_path(const ShortText& name) {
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

class FakeOutputFile final : public OutputFile {
 public:
  FakeOutputFile(FakeFileSystem& files, std::string name) : files_(files), name_(std::move(name)) {}
  bool write(std::string_view bytes) override {
    if (!files_.happens(FakeOperation::write, name_)) return false;
    pending_.append(bytes);
    return true;
  }
  bool flush() override {
    if (!files_.happens(FakeOperation::flush, name_)) return false;
    if (name_ == kStandardOutput) files_.append_standard_output(pending_), pending_.clear();
    return true;
  }
  bool commit() override {
    if (!files_.happens(FakeOperation::close, name_)) return false;
    if (name_ == kStandardOutput) {
      files_.append_standard_output(pending_);
      return true;
    }
    if (!files_.happens(FakeOperation::rename, name_)) return false;
    files_.store(name_, std::move(pending_));
    return true;
  }

 private:
  FakeFileSystem& files_;
  std::string name_;
  std::string pending_;
};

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
  if (files_.count(name)) return name;
  std::vector<std::string> stored = names();
  std::size_t match = match_dos_name(name, stored);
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
  std::size_t match = match_dos_name(directory, directories);
  if (match == std::string::npos) return std::nullopt;
  return directories[match];
}

std::unique_ptr<InputFile> FakeFileSystem::open_text(const ShortText& name) {
  std::string path = name.empty() ? kStandardInput : fake_path(name);
  if (!happens(FakeOperation::open, path)) return nullptr;
  if (name.empty()) return std::make_unique<FakeInputFile>(*this, kStandardInput, false);
  std::optional<std::string> found = find(path);
  if (!found || files_.at(*found).directory) return nullptr;
  return std::make_unique<FakeInputFile>(*this, *found, true);
}

std::unique_ptr<RecordFile> FakeFileSystem::open_records(const ShortText& name) {
  std::string path = fake_path(name);
  if (!happens(FakeOperation::open, path)) return nullptr;
  std::optional<std::string> found = find(path);
  if (!found || files_.at(*found).directory) return nullptr;
  return std::make_unique<FakeRecordFile>(*this, *found);
}

std::unique_ptr<OutputFile> FakeFileSystem::create_output(const ShortText& name) {
  std::string path = name.empty() ? kStandardOutput : fake_path(name);
  if (!happens(FakeOperation::open, path)) return nullptr;
  if (name.empty()) return std::make_unique<FakeOutputFile>(*this, kStandardOutput);
  if (path.empty() || path.back() == '/') return nullptr;  // a directory
  std::optional<std::string> existing = find(path);
  std::string target = existing.value_or(path);
  std::size_t slash = path.rfind('/');
  if (!existing && slash != std::string::npos) {
    // A new file goes into an existing directory only, found as any name is.
    std::optional<std::string> directory = find_directory(path.substr(0, slash));
    if (!directory) return nullptr;
    target = *directory + path.substr(slash);
  }
  auto it = files_.find(target);
  if (it != files_.end() && (it->second.directory || it->second.read_only)) return nullptr;
  return std::make_unique<FakeOutputFile>(*this, target);
}

std::string FakeFileSystem::locate_output(const ShortText& name) {
  if (name.empty()) return std::string();
  std::string target = find(dos_path(name)).value_or(dos_path(name));
  auto it = files_.find(target);
  if (it != files_.end() && (it->second.directory || it->second.read_only)) return std::string();
  return target;
}

std::string FakeFileSystem::locate(const ShortText& name) {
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
