// Table-driven tests: a case's `name` names its test (INSTANTIATE_TEST_SUITE_P's last argument).
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace luvic::test_support {

struct CaseName {
  template <typename Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return std::string(info.param.name);
  }
};

}  // namespace luvic::test_support
