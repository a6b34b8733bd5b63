// The description files' items: a text file read through a buffer of fixed size, item by item,
// quoted or up to a comma or a line end.
#include "platform/files/text_items.h"

#include <algorithm>
#include <string>

#include "platform/files/file_names.h"
#include "platform/files/file_seam.h"
#include "platform/run/report.h"

namespace platform {
namespace {

// Text is read in blocks of this size; it is all the memory a text file takes.
constexpr std::size_t kTextBufferSize = 65536;
// A smaller file takes a buffer of its size and a byte (so that one read finds its end), and at
// least a page: the buffer is filled with zeros when it is made, and that memory stays resident.
constexpr std::size_t kTextBufferLeast = 4096;
constexpr int kEndOfText = -1;

// Refuses a text file of more than kTextFileLimit bytes, naming its size and the limit.
void RefuseTooLarge(TextFile& file, const std::string& size) {
  const std::string reason = size + "; a description file may hold at most 64 MiB, " +
                             std::to_string(kTextFileLimit) + " bytes";
  FailClosing(file.handle, file.path, EACCES, kStepTextSize, reason.c_str());
}

// The next character of a text file without taking it, or kEndOfText; refills the buffer when it
// is used up.
int PeekText(TextFile& file) {
  if (file.position >= file.filled) {
    if (file.ended) return kEndOfText;
    const long got = RetryInterrupted(
        [&] { return Calls().read(file.handle.Get(), file.buffer.data(), file.buffer.size()); });
    if (got < 0) FailClosing(file.handle, file.path, errno, kStepReadText);
    file.taken += got;
    if (file.taken > kTextFileLimit) {
      RefuseTooLarge(file, "it grew to more than " + std::to_string(kTextFileLimit) +
                               " bytes while it was read");
    }
    file.position = 0;
    file.filled = static_cast<std::size_t>(got);
    file.ended = got == 0;
    if (file.ended) return kEndOfText;
  }
  return static_cast<unsigned char>(file.buffer[file.position]);
}

// Consumes the character PeekText gave, counting the lines.
void Advance(TextFile& file) {
  const int c = static_cast<unsigned char>(file.buffer[file.position++]);
  if (c == '\r' || (c == '\n' && file.last != '\r')) ++file.line;
  file.last = c;
}

void SkipBlanks(TextFile& file) {
  while (PeekText(file) == ' ') Advance(file);
}

// Consumes a comma, or else a line end: CR, CR LF, or a lone LF (files saved with Unix line ends).
void SkipSeparator(TextFile& file) {
  const int c = PeekText(file);
  if (c == ',' || c == '\n') {
    Advance(file);
  } else if (c == '\r') {
    Advance(file);
    if (PeekText(file) == '\n') Advance(file);
  }
}

}  // namespace

TextFile OpenTextFile(std::string_view name) {
  TextFile file;
  file.path = ResolveFileName(name);
  const std::string& path = file.path;
  if (!RegularBeforeOpen(path, kStepOpenText, kStepTextKind)) {
    FailWith(path, ENOENT, kStepOpenText);
  }
  const int fd = OpenRetrying(path, O_RDONLY);
  if (fd < 0) FailWith(path, errno, kStepOpenText);
  file.handle = FileHandle(fd);
  RegularFileIdentity(file.handle, path, kStepTextKind);
  // Checked before anything is read: reading a file of that size would keep the program busy
  // for seconds before the screen is set up.
  const FileLook look = LookAtOpen(file.handle.Get());
  if (look.error != 0) FailClosing(file.handle, path, look.error, kStepTextSize);
  if (look.size > kTextFileLimit) {
    RefuseTooLarge(file, "it holds " + std::to_string(look.size) + " bytes");
  }
  file.buffer.resize(
      std::clamp(static_cast<std::size_t>(look.size) + 1, kTextBufferLeast, kTextBufferSize));
  return file;
}

std::string ReadTextItem(TextFile& file) {
  SkipBlanks(file);
  if (PeekText(file) == kEndOfText) {
    file.handle = FileHandle{};
    Fail("Input past end of file", kFileSegment, kStepItem,
         {file.path, "it ends where another item is expected"});
  }
  file.itemLine = file.line;
  std::string item;
  // Characters beyond the limit are read past and dropped.
  auto keep = [&item](int c) {
    if (item.size() < kTextItemLimit) item += static_cast<char>(c);
  };
  file.itemQuoted = PeekText(file) == '"';
  file.itemOpen = false;
  if (file.itemQuoted) {
    Advance(file);
    for (int c; (c = PeekText(file)) != kEndOfText && c != '"'; Advance(file)) keep(c);
    file.itemOpen = PeekText(file) != '"';
    if (!file.itemOpen) Advance(file);
    SkipBlanks(file);
    SkipSeparator(file);
    return item;
  }
  // Tabs at the start of an item are not part of it; blanks at its end neither.
  while (PeekText(file) == '\t') Advance(file);
  for (int c; (c = PeekText(file)) != kEndOfText && c != ',' && c != '\r' && c != '\n';
       Advance(file)) {
    keep(c);
  }
  SkipSeparator(file);
  while (!item.empty() && item.back() == ' ') item.pop_back();
  return item;
}

bool TextLeftToRead(TextFile& file) {
  for (int c; (c = PeekText(file)) == ' ' || c == '\t' || c == '\r' || c == '\n';) Advance(file);
  return PeekText(file) != kEndOfText;
}

void CloseTextFile(TextFile& file) {
  CloseReporting(file.handle, file.path, kStepCloseText);
}

}  // namespace platform
