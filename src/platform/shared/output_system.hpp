// OutputSystem: the few things a platform side does for the output, from which put_output builds
// the one procedure that puts an output in place.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/interfaces/file_system.hpp"
#include "platform/interfaces/uncopyable.hpp"
#include "platform/shared/output_decision.hpp"

namespace luvic {

// What a file was when it was examined: compared again just before the new file takes its name.
struct FileStamp {
  FileIdentity identity;
  std::uint64_t owner = 0;
  std::uint64_t group = 0;
  std::uint32_t mode = 0;  // permission bits (POSIX), or the attributes (Windows)
  std::uint64_t links = 0;
  bool regular = false;  // a regular file

  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// What a side keeps open for a target from when it is examined (the POSIX side: the output's
// directory, for every later step on it), let go of with the last copy of the target.
struct TargetHold {
  virtual ~TargetHold() = default;
};

// An output's name as the side found it.
struct OutputTarget {
  OutputFacts facts;
  std::string path;            // the file written, links followed, in the side's own form
  std::string directory;       // the directory holding `path`, through its last separator
  std::string shown;           // `path` for people: from the root
  FileStamp stamp;             // the old file's, when facts.exists
  int descriptor = -1;         // the name leads to this descriptor of the process's own, or -1
  bool dangling_link = false;  // the name is a link to a file yet to be made
  bool terminal = false;       // a direct output known to be a terminal before it is opened
  std::string named;           // the entry the name found: a link itself, where it is one
  std::shared_ptr<const TargetHold> hold;  // the side's, or none
};

// An open file of the side's. A write goes on at the end of what was written before.
class SystemFile : private Uncopyable {
 public:
  virtual ~SystemFile() = default;

  [[nodiscard]] virtual FileError write(std::string_view bytes) = 0;
  [[nodiscard]] virtual FileError write_at(std::uint64_t offset, std::string_view bytes) = 0;
  // Reads up to into.size() bytes at `offset`; `count` 0 at the end.
  [[nodiscard]] virtual FileError read_at(std::uint64_t offset, std::span<std::uint8_t> into,
                                          std::size_t& count) = 0;
  [[nodiscard]] virtual FileError length(std::uint64_t& bytes) = 0;
  [[nodiscard]] virtual FileError set_length(std::uint64_t bytes) = 0;
  // The file's data, size and metadata (mode, owner, attributes) on the disk, as fsync does.
  [[nodiscard]] virtual FileError sync() = 0;
  // What the file is now, as find_output would stamp it.
  [[nodiscard]] virtual FileStamp stamp() = 0;
  // Whether the file is a terminal, however it was opened.
  virtual bool is_terminal() { return false; }
  // Closes the file; destroying an open file closes it too.
  [[nodiscard]] virtual FileError close() = 0;
};

// Where a stage is made: beside the output, to be given its name, or apart in the system's
// temporary directory, private, gone when it is closed.
enum class StagePlace { beside, apart };

// The file a new text is made in before it is put in place. Destroyed before it has taken the
// output's name, it disappears. Its bytes go to a file of the side's, `file()`.
class Stage : public SystemFile {
 public:
  FileError write(std::string_view bytes) override { return file().write(bytes); }
  FileError write_at(std::uint64_t offset, std::string_view bytes) override {
    return file().write_at(offset, bytes);
  }
  FileError read_at(std::uint64_t offset, std::span<std::uint8_t> into,
                    std::size_t& count) override {
    return file().read_at(offset, into, count);
  }
  FileError length(std::uint64_t& bytes) override { return file().length(bytes); }
  FileError set_length(std::uint64_t bytes) override { return file().set_length(bytes); }
  FileError sync() override { return file().sync(); }
  FileStamp stamp() override { return file().stamp(); }
  FileError close() override { return file().close(); }

  // Gives the old file's owner, group, attributes and mode to the stage (those of a new file,
  // made in the directory, when there is no old file), removing any it has that the old one
  // lacks. Fails when the stage cannot be made to match: with a refusal (FileErrorKind::refused)
  // where the system does not allow it, or unsupported where the file system keeps no such thing
  // (the old file is then written in place); any other failure refuses the output.
  [[nodiscard]] virtual FileError keep_metadata(const OutputTarget& target) = 0;
  // Gives the stage the output's name: over the old file, or as a new file where there is none.
  // Fails only while the name is not given: a side that must close the stage first closes it
  // here; put_output closes it afterwards (a close that fails then is no failure to name it).
  [[nodiscard]] virtual FileError take_name(const OutputTarget& target) = 0;

 protected:
  virtual SystemFile& file() = 0;
};

class OutputSystem : private Uncopyable {
 public:
  virtual ~OutputSystem() = default;

  // Finds the output's file by the DOS rules, with what one look at it tells: its paths, its
  // stamp and facts.exists, directory, regular, write_bits and links; the empty name is standard
  // output (a descriptor of the process's own). facts.lookup says why the name leads nowhere, of
  // kind `moved` when it changed while it was looked at (it is looked at again).
  [[nodiscard]] virtual OutputTarget find_output(std::string_view name) = 0;
  // What only the side can tell of the file find_output found (one that exists and is no
  // descriptor of the process's own): why this process may not write it (none: it may; `moved`:
  // it changed meanwhile), whether a new file could keep its owner and group, whether its
  // directory would refuse to let it be replaced (sticky); for a regular file also whether a new
  // file could keep its extended attributes, and why it may not be changed at all.
  virtual FileError may_write(const OutputTarget&) { return {}; }
  virtual bool owner_keepable(const OutputTarget&) { return true; }
  virtual bool sticky_refuses(const OutputTarget&) { return false; }
  virtual bool attributes_keepable(const OutputTarget&) { return true; }
  // Whether the file may have attributes this user cannot even list (and so not keep).
  virtual bool attributes_unseen(const OutputTarget&) { return false; }
  // Whether the file system may refuse a new file the old one's owner or mode, which only
  // making one tells (a check makes none).
  virtual bool metadata_may_be_refused(const OutputTarget&) { return false; }
  virtual FileError unchangeable(const OutputTarget&) { return {}; }
  // Whether a new file could be made in the target's directory, asked without making one.
  virtual FileError predict_new_file(const OutputTarget& target) = 0;
  virtual Opened<Stage> make_stage(const OutputTarget& target, StagePlace place) = 0;
  // A new file under a lasting name of its own in the system's temporary directory (never one a
  // stage's clean-up takes for a stage), for the old text of an output written in place that
  // could not be put back; `where` is its name, for people.
  virtual Opened<SystemFile> make_kept_file(const OutputTarget& target, std::string& where) = 0;
  // The old file, or the device, for writing; the process's own descriptor when the name leads
  // to one.
  virtual Opened<SystemFile> open_target(const OutputTarget& target) = 0;
  // A lock on a file open for writing, which other runs writing it take too; waits a while.
  [[nodiscard]] virtual FileError lock(SystemFile& file) = 0;
  // What the name stands for now, to compare with the target's stamp.
  virtual FileStamp stamp_now(const OutputTarget& target) = 0;
  // The directory's entries on the disk, after the output took its name there.
  [[nodiscard]] virtual FileError sync_directory(const OutputTarget& target) = 0;
  // Whether two identities are the same file.
  virtual bool same_file(const FileIdentity& a, const FileIdentity& b) { return a.known && a == b; }
  // Holds interrupts back while the old file is overwritten.
  virtual std::unique_ptr<struct InterruptHold> hold_interrupts() = 0;
};

// Held while in scope; what a side holds is its own.
struct InterruptHold {
  virtual ~InterruptHold() = default;
};

}  // namespace luvic
