// The floor of the benchmark: the least a full-screen program can do in the same pseudo-terminal
// harness. Raw mode, a first screen of 2000 bytes, then for every read of keys one 60-byte write;
// Esc followed by q restores the terminal and ends it. No editor can answer a key with less work.
// With --waits it also makes the waits an editor that acts on a resize while it waits and drops
// the keys typed while it was busy needs: before each read a blocking poll on the terminal and on
// a wake pipe (where signal handlers would write), after it a non-blocking poll (the drain).
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdio>
#include <string>

namespace {

constexpr std::size_t kFirstScreenBytes = 2000;
constexpr std::size_t kAnswerBytes = 60;

void WriteAll(const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t written = write(STDOUT_FILENO, text.data() + done, text.size() - done);
    if (written <= 0) return;
    done += static_cast<std::size_t>(written);
  }
}

// Clears the screen and fills rows with text up to exactly kFirstScreenBytes bytes.
std::string FirstScreen() {
  std::string screen = "\x1b[H\x1b[2J";
  while (screen.size() < kFirstScreenBytes) {
    std::string row(79, static_cast<char>('A' + screen.size() % 26));
    row += "\r\n";
    screen += row;
  }
  screen.resize(kFirstScreenBytes);
  return screen;
}

// A cursor move and a row of text, padded to exactly kAnswerBytes bytes.
std::string Answer(unsigned count) {
  char head[32];
  const int length =
      std::snprintf(head, sizeof head, "\x1b[%u;%uH", 2 + count % 20, 1 + count % 60);
  std::string answer(head, static_cast<std::size_t>(length));
  answer.resize(kAnswerBytes, '.');
  return answer;
}

}  // namespace

int main(int argc, char** argv) {
  const bool waits = argc > 1 && std::string(argv[1]) == "--waits";
  int wake[2] = {-1, -1};
  if (waits && pipe(wake) != 0) return 1;
  termios saved{};
  const bool terminal = tcgetattr(STDIN_FILENO, &saved) == 0;
  if (terminal) {
    termios raw = saved;
    cfmakeraw(&raw);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw);
  }
  WriteAll(FirstScreen());
  std::array<char, 256> keys{};
  bool escape = false;
  unsigned count = 0;
  for (;;) {
    if (waits) {
      pollfd both[2] = {{wake[0], POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
      if (poll(both, 2, -1) < 0) break;
    }
    const ssize_t got = read(STDIN_FILENO, keys.data(), keys.size());
    if (got <= 0) break;
    if (waits) {
      pollfd drain = {STDIN_FILENO, POLLIN, 0};
      poll(&drain, 1, 0);
    }
    bool quit = false;
    for (ssize_t i = 0; i < got && !quit; ++i) {
      const char key = keys[static_cast<std::size_t>(i)];
      quit = escape && key == 'q';
      escape = key == '\x1b';
    }
    if (quit) break;
    WriteAll(Answer(count++));
  }
  if (terminal) tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
  return 0;
}
