// A preloaded wall clock for programs under qemu-user, pinned as the end-to-end tests pin it with
// libfaketime: FAKETIME "YYYY-MM-DD HH:MM:SS" stands still there, "@YYYY-MM-DD HH:MM:SS" starts
// there and runs, both in UTC. Built for the program's architecture, where the build machine's
// libfaketime cannot be loaded (and armhf's 64-bit time calls are not libfaketime's).
#include <dlfcn.h>
#include <sys/time.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>

namespace {

// The real clock_gettime under the name this build's <time.h> gives it (a 32-bit system with
// 64-bit time has its own).
#if defined(__USE_TIME_BITS64) && __TIMESIZE == 32
constexpr const char* kRealName = "__clock_gettime64";
#else
constexpr const char* kRealName = "clock_gettime";
#endif

using ClockGettime = int (*)(clockid_t, struct timespec*);

ClockGettime real_clock_gettime() {
  static ClockGettime real = reinterpret_cast<ClockGettime>(dlsym(RTLD_NEXT, kRealName));
  return real;
}

struct Pin {
  bool set = false;
  bool runs = false;
  time_t at = 0;             // the pinned second
  struct timespec start {};  // the real clock when a running pin was first read
};

// Days since 1970-01-01 of a date in the proleptic Gregorian calendar.
long days_from_civil(long y, long m, long d) {
  y -= m <= 2;
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yoe = y - era * 400;
  const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  return era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy - 719468;
}

const Pin& pin() {
  static const Pin pinned = [] {
    Pin p;
    const char* text = std::getenv("FAKETIME");
    if (text == nullptr) return p;
    p.runs = *text == '@';
    long y, mo, d, h, mi, s;
    if (std::sscanf(text + (p.runs ? 1 : 0), "%ld-%ld-%ld %ld:%ld:%ld", &y, &mo, &d, &h, &mi, &s) !=
        6) {
      return p;
    }
    p.set = true;
    p.at = static_cast<time_t>(days_from_civil(y, mo, d)) * 86400 + h * 3600 + mi * 60 + s;
    if (real_clock_gettime()) real_clock_gettime()(CLOCK_REALTIME, &p.start);
    return p;
  }();
  return pinned;
}

bool is_wall_clock(clockid_t clock) {
  return clock == CLOCK_REALTIME || clock == CLOCK_REALTIME_COARSE;
}

}  // namespace

extern "C" {

int clock_gettime(clockid_t clock, struct timespec* now) {
  ClockGettime real = real_clock_gettime();
  const Pin& p = pin();
  if (!p.set || !is_wall_clock(clock)) return real ? real(clock, now) : -1;
  struct timespec elapsed {};
  if (p.runs && real) {
    struct timespec at_now {};
    real(CLOCK_REALTIME, &at_now);
    elapsed.tv_sec = at_now.tv_sec - p.start.tv_sec;
    elapsed.tv_nsec = at_now.tv_nsec - p.start.tv_nsec;
    if (elapsed.tv_nsec < 0) {
      elapsed.tv_nsec += 1000000000;
      --elapsed.tv_sec;
    }
  }
  now->tv_sec = p.at + elapsed.tv_sec;
  now->tv_nsec = elapsed.tv_nsec;
  return 0;
}

time_t time(time_t* into) {
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  if (into) *into = now.tv_sec;
  return now.tv_sec;
}

int gettimeofday(struct timeval* into, void*) {
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  into->tv_sec = now.tv_sec;
  into->tv_usec = now.tv_nsec / 1000;
  return 0;
}

}  // extern "C"
