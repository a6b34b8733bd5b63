// The speaker: tones queued one behind the other on a clock that tests can replace.
#pragma once

#include <vector>

namespace platform {

constexpr double kTicksPerSecond = 18.2;

// Seconds on a monotonic clock, and a wait until such a time.
struct SpeakerClock {
  double (*now)();
  void (*sleepUntil)(double seconds);
};

struct Tone {
  double hertz;
  double start;     // seconds on the speaker clock
  double duration;  // seconds
};

// Shows what the console holds, waits until the tone queued before has (nearly) ended, starts
// this one and returns while it plays. duration is in clock ticks of 1/18.2 s.
void PlayTone(double hertz, double ticks);
// Rings the bell once (a terminal cannot play a frequency).
void Bell();

// Shows what the console holds, then waits the given seconds on the speaker clock.
void Pause(double seconds);

// The system's monotonic clock, which the speaker runs on unless SetSpeakerClock replaces it.
SpeakerClock MonotonicClock();
void SetSpeakerClock(SpeakerClock clock);
// Seconds now on the speaker clock, the one clock of the platform (the file facts age on it too).
double SpeakerClockNow();
// The tones played since the last ResetSpeaker (the most recent ones), for tests.
const std::vector<Tone>& TonesPlayed();
int BellsRung();
// Back to the state a program starts in: no tones queued or played, no bells rung. The clock
// stays as it is.
void ResetSpeaker();

}  // namespace platform
