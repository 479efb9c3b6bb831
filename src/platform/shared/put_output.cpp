// create_output_file, plan_output_file and the output files they give.
#include "platform/shared/put_output.hpp"

#include <algorithm>
#include <utility>

#include "platform/shared/buffered_output.hpp"
#include "platform/shared/cp437.hpp"
#include "platform/shared/patience.hpp"

namespace luvic {

namespace {

// Made when needed: a run too short of memory to start must not fail before main.
FileError changed() {
  return {FileErrorKind::other, "The file was changed by another program meanwhile"};
}

// The output's facts, gathered one way on every side: the name found, then what the side tells
// of the file there. A name that changed while it was looked at (another run making the same
// output) is looked at again until it holds still, a while at the most.
OutputTarget examine(OutputSystem& system, std::string_view name) {
  OutputTarget target;
  const bool settled = patience::look_until_settled([&] {
    target = system.find_output(name);
    OutputFacts& facts = target.facts;
    if (facts.lookup.kind == FileErrorKind::moved) return false;
    if (facts.lookup.failed() || !facts.exists || target.descriptor >= 0) return true;
    facts.writable = system.may_write(target);
    if (facts.writable.kind == FileErrorKind::moved) return false;
    facts.owner_kept = system.owner_keepable(target);
    facts.sticky_refuses = system.sticky_refuses(target);
    if (facts.regular) {
      facts.attributes_kept = system.attributes_keepable(target);
      facts.attributes_unseen = system.attributes_unseen(target);
      facts.metadata_may_be_refused = system.metadata_may_be_refused(target);
      facts.unchangeable = system.unchangeable(target);
    }
    return true;
  });
  if (!settled) {
    FileError& still = target.facts.writable.kind == FileErrorKind::moved ? target.facts.writable
                                                                          : target.facts.lookup;
    still.kind = FileErrorKind::other;
  }
  return target;
}

// The old file still stands as it was examined: its owner, mode and links, or still no file.
// Another run's new file of the same standing is no change.
bool unchanged(const FileStamp& was, const FileStamp& now) {
  return was.identity.known == now.identity.known && was.owner == now.owner &&
         was.group == now.group && was.mode == now.mode && was.links == now.links &&
         was.regular == now.regular;
}

FileError about(FileError error, const OutputTarget& target) {
  if (error.failed() && error.path.empty()) error.path = target.shown;
  return error;
}

// A failure once the stage has the output's name: the new output stands, the old one is gone.
FileError unconfirmed(const FileError& error) {
  return {FileErrorKind::not_confirmed,
          "The new output is in place, but the system did not confirm that it is on the disk (" +
              error.reason + ")",
          error.path};
}

// Standard output, a device, a FIFO or a descriptor of the process's own: written as it goes.
class DirectOutput final : public BufferedOutput {
 public:
  DirectOutput(std::unique_ptr<SystemFile> file, bool terminal, std::string shown)
      : file_(std::move(file)), terminal_(terminal) {
    path_ = std::move(shown);
  }
  FileError commit() override {
    if (FileError flushed = flush(); flushed.failed()) return flushed;
    if (FileError closed = file_->close(); closed.failed()) return fail(std::move(closed));
    return {};
  }

 private:
  FileError send_to_system(std::string_view bytes) override {
    if (!terminal_) return file_->write(bytes);
    return file_->write(shown_on_terminal(bytes));
  }

  std::unique_ptr<SystemFile> file_;
  bool terminal_;
};

// The new text made in a stage, put in place at commit: the stage takes the output's name
// (replace), or is copied over the old file under a lock (in place).
class StagedOutput final : public BufferedOutput {
 public:
  StagedOutput(OutputSystem& system, OutputTarget target, OutputWay way,
               std::unique_ptr<Stage> stage, std::unique_ptr<SystemFile> old_file)
      : system_(system),
        target_(std::move(target)),
        way_(way),
        stage_(std::move(stage)),
        old_file_(std::move(old_file)) {
    path_ = target_.shown;
  }

  FileError commit() override {
    if (FileError flushed = flush(); flushed.failed()) return flushed;
    FileError done = way_ == OutputWay::replace ? replace() : overwrite();
    if (done.failed()) return fail(about(std::move(done), target_));
    return {};
  }

 private:
  FileError send_to_system(std::string_view bytes) override { return stage_->write(bytes); }

  FileError replace() {
    if (FileError synced = stage_->sync(); synced.failed()) return synced;
    // Another program's change to the old file's owner, mode or links is not undone.
    if (target_.facts.exists && !unchanged(target_.stamp, system_.stamp_now(target_))) {
      return changed();
    }
    if (FileError named = stage_->take_name(target_); named.failed()) return named;
    named_ = true;
    // From here on the new output stands: a failure is no longer "the old file as it was".
    const FileError closed = stage_->close();
    const FileError synced = system_.sync_directory(target_);
    if (closed.failed()) return unconfirmed(closed);
    if (synced.failed()) return unconfirmed(synced);
    return {};
  }

  // Copies `size` bytes at `offset` from one file to the other, through the output's buffer.
  FileError copy(SystemFile& from, SystemFile& to, std::uint64_t offset, std::uint64_t size) {
    buffer_.resize(kBufferSize);
    auto* bytes = reinterpret_cast<std::uint8_t*>(buffer_.data());
    while (size > 0) {
      const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(size, kBufferSize));
      std::size_t got = 0;
      if (FileError read = from.read_at(offset, {bytes, want}, got); read.failed()) return read;
      if (got == 0) return {FileErrorKind::other, "The file ended early"};
      if (FileError written = to.write_at(offset, {buffer_.data(), got}); written.failed()) {
        return written;
      }
      offset += got;
      size -= got;
    }
    return {};
  }

  // Writes the new text over the old file. Bytes past the old end go first, so that a full disk
  // or a size limit fails before any old byte is touched; the old text is kept apart until the
  // new one is on the disk, and put back when it cannot be. Not atomic: a power cut meanwhile
  // can leave a mixed file, which the next run writes whole again.
  FileError overwrite() {
    if (FileError locked = system_.lock(*old_file_); locked.failed()) return locked;
    // The name, looked at again under the lock: another program may have put another file there
    // since it was opened, and the new text would go into a file nobody sees.
    if (!system_.same_file(system_.stamp_now(target_).identity, target_.stamp.identity)) {
      return changed();
    }
    std::unique_ptr<InterruptHold> held = system_.hold_interrupts();
    std::uint64_t old_size = 0;
    if (FileError sized = old_file_->length(old_size); sized.failed()) return sized;
    std::unique_ptr<Stage> kept;
    if (old_size > 0) {
      Opened<Stage> apart = system_.make_stage(target_, StagePlace::apart);
      if (!apart) return apart.error;
      kept = std::move(apart.file);
      if (FileError saved = copy(*old_file_, *kept, 0, old_size); saved.failed()) return saved;
    }
    FileError written = write_new_text(old_size);
    if (!written.failed()) return {};
    if (put_back(kept.get(), old_size)) return written;
    return not_put_back(written, kept.get(), old_size);
  }

  // The old text back as it was, on the disk; false when the system did not let it be.
  bool put_back(SystemFile* kept, std::uint64_t old_size) {
    if (kept && copy(*kept, *old_file_, 0, old_size).failed()) return false;
    return !old_file_->set_length(old_size).failed() && !old_file_->sync().failed();
  }

  // The old text that could not be put back, copied to a file of its own, and the reason that
  // says where: the output may now hold parts of both texts.
  FileError not_put_back(const FileError& written, SystemFile* kept, std::uint64_t old_size) {
    std::string reason = written.reason + "; the output could not be put back as it was and may ";
    if (!kept) {
      return {FileErrorKind::not_put_back, reason + "hold part of the new text", written.path};
    }
    std::string where;
    Opened<SystemFile> copied = system_.make_kept_file(target_, where);
    FileError saved = copied ? copy(*kept, *copied, 0, old_size) : copied.error;
    if (!saved.failed()) saved = copied->sync();
    if (copied && !saved.failed()) saved = copied->close();
    if (!copied) {
      reason +=
          "hold parts of both texts, and its old text could not be kept (" + saved.reason + ")";
    } else if (saved.failed()) {
      reason += "hold parts of both texts, and its old text could not be kept whole (" +
                saved.reason + "; what was kept is in " + where + ")";
    } else {
      reason += "hold parts of both texts; its old text is kept in " + where;
    }
    return {FileErrorKind::not_put_back, std::move(reason), written.path};
  }

  FileError write_new_text(std::uint64_t old_size) {
    const std::uint64_t size = written_;
    if (size > old_size) {
      if (FileError tail = copy(*stage_, *old_file_, old_size, size - old_size); tail.failed()) {
        return tail;
      }
    }
    if (FileError head = copy(*stage_, *old_file_, 0, std::min(size, old_size)); head.failed()) {
      return head;
    }
    if (size < old_size) {
      if (FileError cut = old_file_->set_length(size); cut.failed()) return cut;
    }
    return old_file_->sync();
  }

  OutputSystem& system_;
  OutputTarget target_;
  OutputWay way_;
  std::unique_ptr<Stage> stage_;
  std::unique_ptr<SystemFile> old_file_;
  bool named_ = false;  // the stage has the output's name
};

// The stage beside the output, given the old file's owner, mode and attributes; or no stage,
// with what it tells about the way recorded in the target's facts.
Opened<Stage> stage_beside(OutputSystem& system, OutputTarget& target) {
  Opened<Stage> beside = system.make_stage(target, StagePlace::beside);
  if (!beside) {
    target.facts.new_file = beside.error;
  } else if (FileError kept = beside->keep_metadata(target); kept.failed()) {
    target.facts.metadata = kept;
    return kept;
  }
  return beside;
}

OutputPlan decided(const OutputTarget& target) {
  OutputPlan plan = decide_output(target.facts);
  plan.path = target.path;
  plan.attributes_unseen = target.facts.attributes_unseen;
  plan.metadata_may_be_refused = target.facts.metadata_may_be_refused;
  if (plan.way == OutputWay::refuse) plan.error = about(plan.error, target);
  return plan;
}

Opened<OutputFile> direct_output(OutputSystem& system, const OutputTarget& target,
                                 FileIdentity template_file) {
  Opened<SystemFile> file = system.open_target(target);
  if (!file) return about(file.error, target);
  const FileStamp stamp = file->stamp();
  if (stamp.regular && system.same_file(stamp.identity, template_file)) {
    const char* what = target.path.empty() ? "Standard output is the template itself"
                                           : "The output is the template itself";
    return FileError{FileErrorKind::same_as_template, what, target.shown};
  }
  // A terminal opened by its name (/dev/tty, /dev/pts/N) is guarded as standard output is.
  const bool terminal = target.terminal || file->is_terminal();
  return std::make_unique<DirectOutput>(std::move(file.file), terminal, target.shown);
}

}  // namespace

std::string shown_on_terminal(std::string_view bytes) {
  std::string shown;
  shown.reserve(bytes.size());
  for (char c : bytes) {
    const auto byte = static_cast<std::uint8_t>(c);
    if ((byte < 32 && byte != '\r' && byte != '\n') || byte == 127) {
      shown += cp437_glyph(byte);
    } else {
      shown += c;
    }
  }
  return shown;
}

Opened<OutputFile> create_output_file(OutputSystem& system, std::string_view name,
                                      FileIdentity template_file) {
  OutputTarget target = examine(system, name);
  OutputPlan plan = decided(target);
  if (plan.way == OutputWay::refuse) return plan.error;
  if (plan.way == OutputWay::direct) return direct_output(system, target, template_file);

  if (plan.way == OutputWay::replace) {
    // What the new file's directory and the old file's owner allow is learnt by making the
    // stage: the way is still decided before anything is written.
    Opened<Stage> beside = stage_beside(system, target);
    if (beside) {
      return std::make_unique<StagedOutput>(system, std::move(target), OutputWay::replace,
                                            std::move(beside.file), nullptr);
    }
    plan = decided(target);
    // Never a replace without its stage: what made the stage fail refuses then.
    if (plan.way == OutputWay::replace) plan = {OutputWay::refuse, "", "", beside.error};
    if (plan.way != OutputWay::in_place) return about(plan.error, target);
  }
  Opened<SystemFile> opened = system.open_target(target);
  if (!opened) return about(opened.error, target);
  if (!system.same_file(opened->stamp().identity, target.stamp.identity)) {
    return about(changed(), target);
  }
  Opened<Stage> apart = system.make_stage(target, StagePlace::apart);
  if (!apart) return about(apart.error, target);
  return std::make_unique<StagedOutput>(system, std::move(target), OutputWay::in_place,
                                        std::move(apart.file), std::move(opened.file));
}

OutputPlan plan_output_file(OutputSystem& system, std::string_view name) {
  OutputTarget target = examine(system, name);
  if (!target.facts.lookup.failed()) target.facts.new_file = system.predict_new_file(target);
  return decided(target);
}

}  // namespace luvic
