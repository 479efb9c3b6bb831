// The run texts and numbers the expansion targets take from the fuzzer's bytes.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include "common/run_state.hpp"

namespace luvic {

// Fills the year, day, message count, month, calls, tagline and time; `next_text` gives a text.
template <typename NextText>
void fuzz_run_values(FuzzedDataProvider& provider, RunState& state, NextText next_text) {
  state.year = provider.ConsumeIntegral<std::uint16_t>();
  state.day = provider.ConsumeIntegral<std::uint16_t>();
  state.active_count = provider.ConsumeIntegral<std::uint64_t>();
  state.month_text = next_text();
  state.mail_calls = next_text();
  state.tagline = next_text();
  state.time_text = next_text();
}

}  // namespace luvic
