#include "platform/devices/speaker.h"

#include <time.h>

#include <algorithm>

#include "platform/devices/present.h"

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

// The tones of a run; ResetSpeaker empties it.
struct SpeakerLog {
  double queueEnd = 0;       // when the last queued tone ends, on the speaker clock
  std::vector<Tone> played;  // the most recent tones
  int bells = 0;
};

// Chosen once by the program, the host or a test harness; ResetSpeaker keeps it.
SpeakerClock clock = {MonotonicNow, MonotonicSleepUntil};
SpeakerLog speaker;

}  // namespace

void PlayTone(double hertz, double ticks) {
  PresentFrame();  // the waits below must not keep the screen behind
  const double duration = std::max(ticks, 0.0) / kTicksPerSecond;
  double now = clock.now();
  if (now < speaker.queueEnd - kNearlyEnded) {
    clock.sleepUntil(speaker.queueEnd - kNearlyEnded);
    now = clock.now();
  }
  const double start = std::max(now, speaker.queueEnd);
  speaker.queueEnd = start + duration;
  // A long session beeps often; keep only the recent tones.
  if (speaker.played.size() >= kToneLogLimit)
    speaker.played.erase(speaker.played.begin(), speaker.played.begin() + kToneLogLimit / 2);
  speaker.played.push_back(Tone{hertz, start, duration});
}

void Pause(double seconds) {
  PresentFrame();
  clock.sleepUntil(clock.now() + seconds);
}

void Bell() {
  ++speaker.bells;
  RingBell();
}

double SpeakerClockNow() {
  return clock.now();
}

SpeakerClock MonotonicClock() {
  return {MonotonicNow, MonotonicSleepUntil};
}

void SetSpeakerClock(SpeakerClock c) {
  clock = c;
  speaker.queueEnd = 0;
}

const std::vector<Tone>& TonesPlayed() {
  return speaker.played;
}

int BellsRung() {
  return speaker.bells;
}

void ResetSpeaker() {
  speaker = SpeakerLog{};
}

}  // namespace platform
