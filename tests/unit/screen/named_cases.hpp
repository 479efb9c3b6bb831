// Table-driven tests: a case's `name` names its test.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace luvic {

struct CaseName {
  template <typename Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return info.param.name;
  }
};

}  // namespace luvic
