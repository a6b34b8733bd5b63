#include "platform/speaker.h"

#include <time.h>

#include <algorithm>

#include "platform/host.h"

namespace platform {
namespace {

double MonotonicNow() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void MonotonicSleepUntil(double seconds) {
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(seconds);
  ts.tv_nsec = static_cast<long>((seconds - static_cast<double>(ts.tv_sec)) * 1e9);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) != 0) {
  }
}

// A tone is taken as nearly ended this long before its end, so the next one follows seamlessly.
constexpr double kNearlyEnded = 0.001;
constexpr std::size_t kToneLogLimit = 1024;

SpeakerClock clock = {MonotonicNow, MonotonicSleepUntil};
double queueEnd = 0;  // when the last queued tone ends
std::vector<Tone> played;
int bells = 0;

}  // namespace

void PlayTone(double hertz, double ticks) {
  HostPresent();  // the waits below must not keep the screen behind
  const double duration = std::max(ticks, 0.0) / kTicksPerSecond;
  double now = clock.now();
  if (now < queueEnd - kNearlyEnded) {
    clock.sleepUntil(queueEnd - kNearlyEnded);
    now = clock.now();
  }
  const double start = std::max(now, queueEnd);
  queueEnd = start + duration;
  // A long session beeps often; keep only the recent tones.
  if (played.size() >= kToneLogLimit)
    played.erase(played.begin(), played.begin() + kToneLogLimit / 2);
  played.push_back(Tone{hertz, start, duration});
}

void Pause(double seconds) {
  HostPresent();
  clock.sleepUntil(clock.now() + seconds);
}

void Bell() {
  ++bells;
  HostBell();
}

void SetSpeakerClock(SpeakerClock c) {
  clock = c;
  queueEnd = 0;
}

const std::vector<Tone>& TonesPlayed() {
  return played;
}

int BellsRung() {
  return bells;
}

void ResetSpeaker() {
  played.clear();
  bells = 0;
  queueEnd = 0;
}

}  // namespace platform
