// The terminal session's wait loop on a pipe as the keyboard and a pseudo-terminal as the screen:
// the drain of keys typed before the call, the burst rule, the hang-up, the size notice and the
// resize, without tmux.
#include "platform/terminal/session.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "platform/devices/console.h"
#include "platform/terminal/signals.h"
#include "tests/terminal/model_terminal.h"

namespace {

using platform::CharKey;
using platform::ExtendedKey;
using platform::PcKey;
using platform::terminal::FateOf;
using platform::terminal::KeyFate;
using platform::terminal::Session;
using platform::terminal::signalState;

void Sleep(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// A session on a pipe (the keys) and a pseudo-terminal (the screen, which tells a size).
class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(pipe(keys_), 0);
    ASSERT_EQ(pipe2(signalState.wakePipe, O_CLOEXEC | O_NONBLOCK), 0);
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    screen_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
    ASSERT_GE(screen_, 0);
    session_.input.source = keys_[0];
    session_.screen.sink = screen_;
  }
  void TearDown() override {
    for (int fd :
         {keys_[0], keys_[1], master_, screen_, signalState.wakePipe[0], signalState.wakePipe[1]}) {
      if (fd >= 0) close(fd);
    }
    signalState.wakePipe[0] = signalState.wakePipe[1] = -1;
    signalState.resized = 0;
  }

  void SetSize(int rows, int columns) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    ASSERT_EQ(ioctl(master_, TIOCSWINSZ, &size), 0);
  }

  // Starts the screen as the writer draws it, with the terminal at rows x columns.
  void StartScreen(int rows, int columns) {
    SetSize(rows, columns);
    platform::terminal::Capabilities caps;
    caps.cursorAddress = model_terminal::XtermCursor;
    caps.clearScreen = "\x1b[H\x1b[2J";
    caps.resetAttributes = "\x1b[m";
    for (int code = 0; code < 256; ++code) {
      caps.glyph[code] = code >= 32 && code < 127 ? std::string(1, static_cast<char>(code)) : "?";
    }
    platform::terminal::SetUpFrameWriter(session_.screen.writer, caps);
    session_.screen.active = true;
    platform::terminal::TakeTerminalSize(session_.screen);
  }

  void Type(std::string_view bytes) const {
    ASSERT_EQ(write(keys_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // What the screen received so far.
  std::string Shown() const {
    std::string out;
    char buffer[65536];
    pollfd fd = {master_, POLLIN, 0};
    while (poll(&fd, 1, 20) > 0) {
      const ssize_t got = read(master_, buffer, sizeof buffer);
      if (got <= 0) break;
      out.append(buffer, static_cast<std::size_t>(got));
    }
    return out;
  }

  // Types each piece after its delay (ms, counted from the one before) on a thread of its own;
  // gaps gets the gaps as they came (a loaded machine may stretch them).
  std::thread TypeLater(const std::vector<std::pair<int, std::string>>& pieces,
                        std::vector<double>* gaps = nullptr) {
    return std::thread([this, pieces, gaps] {
      double last = platform::terminal::NowMs();
      for (const auto& [delay, bytes] : pieces) {
        Sleep(delay);
        Type(bytes);
        const double now = platform::terminal::NowMs();
        if (gaps) gaps->push_back(now - last);
        last = now;
      }
    });
  }

  int keys_[2] = {-1, -1};
  int master_ = -1;
  int screen_ = -1;
  Session session_;
};

// The wait gives the keys it takes and, for a burst it drops, the note that keys were dropped;
// the first key after the notes is the one typed alone.
std::vector<PcKey> KeysUpToOne(Session& session) {
  std::vector<PcKey> got;
  for (std::optional<PcKey> key; (key = platform::terminal::NextKey(session));) {
    got.push_back(*key);
    if (*key != platform::kKeysDropped) break;
  }
  return got;
}

TEST_F(SessionTest, KeysTypedBeforeTheCallAndBurstsAreDroppedAKeyAloneIsTaken) {
  Type("ab");  // typed before the call: dropped, without a note
  // A burst of two in one read, one of three reads 2 ms apart, then an arrow alone.
  // The burst's gaps must stay well under the run gap: on a machine too loaded to type them so,
  // the round proves nothing and is tried again.
  for (int round = 0; round < 5; ++round) {
    std::vector<double> gaps;
    std::thread typist =
        TypeLater({{5, "41"}, {60, "4"}, {1, "1"}, {1, "\r"}, {60, "\x1b[A"}}, &gaps);
    const std::vector<PcKey> got = KeysUpToOne(session_);
    typist.join();
    if (gaps[2] > 8 || gaps[3] > 8) continue;
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back(), ExtendedKey(platform::kKeyUp));
    // A note for each burst; the Enter may come after the wait for the key was called again, and
    // is then told once more.
    EXPECT_GE(got.size(), 3u);
    EXPECT_LE(got.size(), 4u);
    return;
  }
  GTEST_SKIP() << "the machine was too loaded to type a burst";
}

TEST_F(SessionTest, ABurstTypedBeforeTheCallIsDroppedWithoutANote) {
  Type("41\r");
  std::thread typist = TypeLater({{60, "\x1b[A"}});
  const std::vector<PcKey> got = KeysUpToOne(session_);
  typist.join();
  EXPECT_EQ(got, std::vector<PcKey>{ExtendedKey(platform::kKeyUp)});
}

TEST_F(SessionTest, AHangUpEndsTheWait) {
  close(keys_[1]);
  keys_[1] = -1;
  EXPECT_FALSE(platform::terminal::NextKey(session_).has_value());
}

TEST_F(SessionTest, TooSmallShowsTheNoticeDropsKeysAndAResizeBringsTheFrameBack) {
  platform::ResetConsole();
  platform::SetCursor(3, 5);
  platform::WriteText("FRAME");
  StartScreen(20, 80);
  EXPECT_TRUE(session_.screen.tooSmall);
  const std::string notice = Shown();
  EXPECT_NE(notice.find("Terminal too small:"), std::string::npos) << notice;
  EXPECT_NE(notice.find("has 80x20."), std::string::npos) << notice;
  EXPECT_EQ(notice.find("FRAME"), std::string::npos);

  std::thread typist([this] {
    Sleep(5);
    Type("x");  // while the notice shows: no key for the editor
    Sleep(60);
    SetSize(25, 80);
    signalState.resized = 1;
    const char byte = 0;
    EXPECT_EQ(write(signalState.wakePipe[1], &byte, 1), 1);
    Sleep(60);
    Type("y");
  });
  const std::optional<PcKey> key = platform::terminal::NextKey(session_);
  typist.join();
  EXPECT_EQ(key, std::optional(CharKey('y')));
  EXPECT_FALSE(session_.screen.tooSmall);
  EXPECT_NE(Shown().find("FRAME"), std::string::npos);  // the whole frame, drawn after the resize
}

// The frame is taken and compared only where console rows changed: after writes on many rows, a
// scroll and a clear, the terminal still shows what the console holds, as a whole redraw does.
TEST_F(SessionTest, FramesAfterWritesOnManyRowsShowTheConsole) {
  using namespace platform;
  ResetConsole();
  StartScreen(25, 80);
  model_terminal::ModelTerminal model;
  const auto present = [&](const char* step) {
    terminal::TakeFrame(session_);
    terminal::PresentFrame(session_.screen, session_.next);
    model.Feed(Shown());
    for (int r = 1; r <= kRows; ++r)
      EXPECT_EQ(model_terminal::RowText(model, r - 1), RowText(r)) << step << " row " << r;
    // What the next frame is compared with is the frame taken whole.
    for (int r = 0; r < kRows; ++r) {
      for (int c = 0; c < kColumns; ++c) {
        const Cell whole =
            Console().drawn[r][c] ? Console().cells[r][c] : terminal::kTerminalsOwnCell;
        ASSERT_EQ(session_.screen.shown.cells[r][c], whole) << step << " " << r << "," << c;
      }
    }
  };
  SetCursor(5, 10);
  WriteText("first");  // the rest of the screen stays the terminal's own
  present("first write");
  SetColors(7, 1);
  ClearText();
  for (int r = 1; r <= 24; ++r) {
    SetCursor(r, 1);
    WriteText("row " + std::to_string(r) + std::string(static_cast<std::size_t>(r), '#'));
  }
  SetCursor(kRows, 3);
  WriteText("footer");
  present("every row");
  for (int r : {3, 10, 11, 24}) {
    SetCursor(r, 2 * r);
    WriteText("changed");
  }
  SetCursor(7, 1);
  WriteText("row 7");  // the same text again: nothing to send
  SetColors(4, 2);
  SetCursor(8, 1);
  WriteText("row 8");  // the same text in other colors
  present("some rows");
  SetCursor(24, 1);
  WriteLine("scrolls");  // rows 1 to 24 move up one
  present("scroll");
  WriteText("after the scroll");
  SetCursor(1, 78);
  WriteText("wraps onto row 2");
  present("wrap");
  ClearText();
  WriteText("cleared");
  present("clear");
}

// A terminal of 24 rows shows the console's rows 1 to 24 and nothing of row 25, the footer's,
// which it has not (the model fails any cursor address past its last row); resizing to 25 rows
// and back draws the rows shown whole, and the last frame leaves the cursor within the terminal.
TEST_F(SessionTest, TwentyFourRowsShowAllButTheFooterRowAndResizesRedraw) {
  using namespace platform;
  ResetConsole();
  SetColors(7, 1);
  ClearText();
  for (int r = 1; r <= kScrollRows; ++r) {
    SetCursor(r, 1);
    WriteText("row " + std::to_string(r));
  }
  SetCursor(kRows, 3);
  WriteText("footer");  // the cursor stays on row 25
  StartScreen(24, 80);
  EXPECT_FALSE(session_.screen.tooSmall);
  model_terminal::ModelTerminal model;
  const auto expectShown = [&](const char* step, int rows) {
    terminal::TakeFrame(session_);
    terminal::PresentFrame(session_.screen, session_.next);
    std::string sent = Shown();
    model.Feed(sent);
    for (int r = 1; r <= rows; ++r) {
      EXPECT_EQ(model_terminal::RowText(model, r - 1), RowText(r)) << step << " row " << r;
    }
    EXPECT_EQ(model.row, rows - 1) << step << ": the cursor on the last row shown";
    return sent;
  };
  // What a resized terminal shows before the frame comes: anything.
  const auto resize = [&](int rows) {
    SetSize(rows, 80);
    model.rows = rows;
    for (auto& row : model.cells) {
      for (auto& cell : row) cell.glyph = "?";
    }
    terminal::TakeTerminalSize(session_.screen);
  };
  model.rows = 24;
  const std::string first = expectShown("start at 24 rows", 24);
  EXPECT_EQ(first.find("footer"), std::string::npos);
  SetCursor(kRows, 10);
  WriteText("gone");  // the footer row only: nothing to show
  SetCursor(5, 1);
  WriteText("row 5 again");
  SetCursor(kRows, 1);
  expectShown("a change at 24 rows", 24);
  resize(25);
  EXPECT_NE(expectShown("grown to 25 rows", 25).find("footer"), std::string::npos);
  resize(24);
  expectShown("back at 24 rows", 24);
  resize(23);
  EXPECT_TRUE(session_.screen.tooSmall);
  EXPECT_NE(Shown().find("needs 80x24,"), std::string::npos);
  resize(24);
  expectShown("from the notice to 24 rows", 24);
  // Without an alternate screen the last frame stays, and the shell goes on within the terminal.
  terminal::TakeFrame(session_);
  terminal::EndFrames(session_.screen, session_.next);
  model.Feed(Shown());
  EXPECT_EQ(model.row, 23);
}

TEST(SessionKeys, WhileTooSmallOnlyAltQActs) {
  platform::terminal::ScreenState screen;
  EXPECT_EQ(FateOf(screen, CharKey('x')), KeyFate::kTaken);
  EXPECT_EQ(FateOf(screen, ExtendedKey(platform::kKeyAltQ)), KeyFate::kTaken);
  screen.tooSmall = true;
  EXPECT_EQ(FateOf(screen, CharKey('x')), KeyFate::kDropped);
  EXPECT_EQ(FateOf(screen, CharKey('\r')), KeyFate::kDropped);
  EXPECT_EQ(FateOf(screen, ExtendedKey(platform::kKeyAltQ)), KeyFate::kQuit);
}

}  // namespace
