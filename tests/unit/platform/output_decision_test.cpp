// decide_output, one case per way an output can be put in place.
#include "platform/shared/output_decision.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "support/case_name.hpp"

namespace luvic {
namespace {

const FileError kDenied{FileErrorKind::refused, "Permission denied"};
const FileError kReadOnlyFileSystem{FileErrorKind::read_only_file_system, "Read-only file system"};
const FileError kNoSpace{FileErrorKind::no_space, "No space left on device"};
const FileError kTooLong{FileErrorKind::name_too_long, "File name too long"};
const FileError kNoReader{FileErrorKind::no_reader, "No process reads this FIFO"};
const FileError kNotSupported{FileErrorKind::unsupported, "Operation not supported"};
const FileError kInputOutput{FileErrorKind::other, "Input/output error"};

// Rows that are not refused leave error at none, which the test then checks as well.
struct DecisionCase {
  const char* name;
  std::function<void(OutputFacts&)> facts;  // applied to a writable regular file, ours alone
  OutputWay way;
  FileErrorKind error = FileErrorKind::none;
};

// GoogleTest finds this through the namespace of DecisionCase, so it must stay beside the type;
// otherwise a failure could show the parameter as raw bytes.
void PrintTo(const DecisionCase& c, std::ostream* os) { *os << c.name; }

const DecisionCase kCases[] = {
    {"OurFileIsReplaced", [](OutputFacts&) {}, OutputWay::replace},
    {"NewFileIsReplacedIntoPlace", [](OutputFacts& f) { f.exists = false; }, OutputWay::replace},
    {"NewFileInAClosedDirectoryIsRefused",
     [](OutputFacts& f) {
       f.exists = false;
       f.new_file = kDenied;
     },
     OutputWay::refuse, FileErrorKind::refused},
    {"NameLeadingNowhereIsRefused",
     [](OutputFacts& f) {
       f.lookup = {FileErrorKind::not_found, "No such file or directory"};
     },
     OutputWay::refuse, FileErrorKind::not_found},
    {"DirectoryIsRefused", [](OutputFacts& f) { f.directory = true; }, OutputWay::refuse,
     FileErrorKind::is_directory},
    {"FileWeMayNotWriteIsRefused", [](OutputFacts& f) { f.writable = kDenied; }, OutputWay::refuse,
     FileErrorKind::refused},
    {"FileWithoutWriteBitsIsRefusedEvenForRoot", [](OutputFacts& f) { f.write_bits = false; },
     OutputWay::refuse, FileErrorKind::read_only},
    {"DeviceIsWrittenDirectly", [](OutputFacts& f) { f.regular = false; }, OutputWay::direct},
    {"FifoWithoutAReaderIsRefused",
     [](OutputFacts& f) {
       f.regular = false;
       f.writable = kNoReader;
     },
     OutputWay::refuse, FileErrorKind::no_reader},
    {"HardLinksAreKeptInPlace", [](OutputFacts& f) { f.links = 2; }, OutputWay::in_place},
    {"OwnerNotOursIsKeptInPlace", [](OutputFacts& f) { f.owner_kept = false; },
     OutputWay::in_place},
    {"AttributesNotOursAreKeptInPlace", [](OutputFacts& f) { f.attributes_kept = false; },
     OutputWay::in_place},
    // A new file beside it could not be given its owner and mode: not allowed or not kept
    // there, so written in place; any other failure is the disk's, and refuses.
    {"MetadataRefusedIsKeptInPlace", [](OutputFacts& f) { f.metadata = kDenied; },
     OutputWay::in_place},
    {"MetadataNotSupportedIsKeptInPlace", [](OutputFacts& f) { f.metadata = kNotSupported; },
     OutputWay::in_place},
    {"MetadataFailingOtherwiseIsRefused", [](OutputFacts& f) { f.metadata = kInputOutput; },
     OutputWay::refuse, FileErrorKind::other},
    {"NewFileWithoutItsMetadataIsRefused",
     [](OutputFacts& f) {
       f.exists = false;
       f.metadata = kDenied;
     },
     OutputWay::refuse, FileErrorKind::refused},
    {"StickyDirectoryKeepsItInPlace", [](OutputFacts& f) { f.sticky_refuses = true; },
     OutputWay::in_place},
    {"ClosedDirectoryWritesInPlace", [](OutputFacts& f) { f.new_file = kDenied; },
     OutputWay::in_place},
    {"ReadOnlyMountBesideAWritableFileWritesInPlace",
     [](OutputFacts& f) { f.new_file = kReadOnlyFileSystem; }, OutputWay::in_place},
    // A full disk or a long name is no reason to give up the whole replacement for a torn one.
    {"NoSpaceForANewFileIsRefused", [](OutputFacts& f) { f.new_file = kNoSpace; },
     OutputWay::refuse, FileErrorKind::no_space},
    {"NameTooLongForANewFileIsRefused", [](OutputFacts& f) { f.new_file = kTooLong; },
     OutputWay::refuse, FileErrorKind::name_too_long},
};

// Holds no state; it only gives the parameterized test a suite name and its parameter type.
class DecideOutput : public testing::TestWithParam<DecisionCase> {};

TEST_P(DecideOutput, TakesTheWayTheFactsAllow) {
  OutputFacts facts;
  // Set before the row's change is applied, so that rows for a new file can turn it off again.
  facts.exists = true;
  GetParam().facts(facts);
  const OutputPlan plan = decide_output(facts);
  // Wrapping one side in std::string makes this a comparison of text, and a failure prints the
  // names of the ways.
  EXPECT_EQ(output_way_name(plan.way), std::string(output_way_name(GetParam().way)));
  EXPECT_EQ(plan.error.kind, GetParam().error);
  EXPECT_EQ(plan.error.failed(), plan.way == OutputWay::refuse);
  // The reason is filled in exactly when the old file is written in place; a refusal explains
  // itself through error instead.
  EXPECT_EQ(plan.why.empty(), plan.way != OutputWay::in_place) << plan.why;
}

INSTANTIATE_TEST_SUITE_P(Cases, DecideOutput, testing::ValuesIn(kCases), test_support::CaseName());

}  // namespace
}  // namespace luvic
