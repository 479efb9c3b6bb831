// Small templates with the output each gives, one per rule of the text files and the passes.
#pragma once

#include <string>

namespace luvic {

using namespace std::string_literals;

struct TemplateCase {
  const char* name;
  std::string template_bytes;
  std::string output;
  std::string tagline = "";
};

inline const std::string kLongLine = std::string(255, 'a') + std::string(45, 'b');

inline const TemplateCase kTemplateCases[] = {
    {"EmptyTemplateEmptiesTheOutput", "", ""},
    {"CrLfSeparated", "A\r\nB\r\n", "A\r\nB\r\n"},
    {"CrSeparatedGetCrLf", "A\rB\r", "A\r\nB\r\n"},
    {"LfSeparatedAreOneLine", "A\nB\n", "A\nB\n\r\n"},
    {"LastLineWithoutLineEndGetsOne", "A\r\nB", "A\r\nB\r\n"},
    {"Byte26MidLineEndsTheText", "A\r\nB\032C\r\nD\r\n", "A\r\nB\r\n"},
    {"Byte26FirstGivesNothing", "\032A\r\n", ""},
    {"LongLineIsCutAndTheNextReadNormally", kLongLine + "\r\n$D\r\n",
     std::string(255, 'a') + "\r\n5\r\n"},
    {"OtherBytesPassUnchanged", "\t\0\xC4\xFF\r\n"s, "\t\0\xC4\xFF\r\n"s},
    {"TaglineOfDollarSEndsNormally", "$S\r\n$S", "$S\r\n$S\r\n", "$S"},
};

}  // namespace luvic
