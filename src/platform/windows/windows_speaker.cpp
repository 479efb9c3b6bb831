// WindowsSpeaker: a wait sounds the tone with Beep where it can, and is made whole with Sleep.
#include "platform/windows/windows_speaker.hpp"

#include <windows.h>

namespace luvic {

namespace {

// What Beep accepts.
constexpr unsigned kLowestTone = 37;
constexpr unsigned kHighestTone = 32767;

}  // namespace

void WindowsSpeaker::wait_ms(unsigned milliseconds) {
  if (milliseconds == 0) return;
  const ULONGLONG start = GetTickCount64();
  if (hertz_ >= kLowestTone && hertz_ <= kHighestTone) Beep(hertz_, milliseconds);
  // Some systems return from Beep at once (no speaker, a remote session): the wait is still whole.
  const ULONGLONG spent = GetTickCount64() - start;
  if (spent < milliseconds) Sleep(static_cast<DWORD>(milliseconds - spent));
}

}  // namespace luvic
