// decide_output: the facts about an output taken in a fixed order, the first that settles it wins.
#include "platform/shared/output_decision.hpp"

namespace luvic {

namespace {

OutputPlan refuse(FileError error) { return {OutputWay::refuse, "", "", std::move(error)}; }
OutputPlan in_place(std::string why) { return {OutputWay::in_place, "", std::move(why), {}}; }

// The errors that mean "this directory takes no new file from you", where writing the old file
// in place is the only way left. Any other (no space, a name too long) refuses.
bool closed_directory(const FileError& error) {
  return error.kind == FileErrorKind::refused || error.kind == FileErrorKind::read_only_file_system;
}

// The failures of giving a new file the old one's owner, mode or attributes that mean "not
// allowed here" or "not kept by this file system": the old file can still be written in place.
// Any other (an I/O error, no space) refuses.
bool metadata_declined(const FileError& error) {
  return error.kind == FileErrorKind::refused || error.kind == FileErrorKind::unsupported;
}

}  // namespace

OutputPlan decide_output(const OutputFacts& facts) {
  if (facts.lookup.failed()) return refuse(facts.lookup);
  if (!facts.exists) {
    if (facts.new_file.failed()) return refuse(facts.new_file);
    if (facts.metadata.failed()) return refuse(facts.metadata);
    return {OutputWay::replace, "", "", {}};
  }
  if (facts.directory) return refuse({FileErrorKind::is_directory, "Is a directory"});
  if (facts.unchangeable.failed()) return refuse(facts.unchangeable);
  if (facts.regular && !facts.write_bits) {
    return refuse({FileErrorKind::read_only, "The file is read-only"});
  }
  if (facts.writable.failed()) return refuse(facts.writable);
  if (!facts.regular) return {OutputWay::direct, "", "", {}};
  if (facts.links > 1) {
    return in_place("it has " + std::to_string(facts.links) +
                    " hard links, which a new file would split");
  }
  if (!facts.owner_kept) return in_place("a new file could not keep its owner and group");
  if (!facts.attributes_kept) return in_place("a new file could not keep its extended attributes");
  if (facts.metadata.failed()) {
    if (!metadata_declined(facts.metadata)) return refuse(facts.metadata);
    return in_place("a new file could not be given its owner and mode");
  }
  if (facts.sticky_refuses) return in_place("its sticky directory lets only its owner replace it");
  if (facts.new_file.failed()) {
    if (closed_directory(facts.new_file)) {
      return in_place("its directory takes no new file (" + facts.new_file.reason + ")");
    }
    return refuse(facts.new_file);
  }
  return {OutputWay::replace, "", "", {}};
}

}  // namespace luvic
