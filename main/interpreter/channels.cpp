// The output file, the print buffer with its print zones, and operator input.
#include <fcntl.h>
#include <log4cxx/logger.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "interpimpl.h"
#include "platform/fs/removal.h"
#include "platform/profile/inplacefile.h"
#include "platform/profile/tempfiles.h"
#include "platform/serial/serial.h"
#include "platform/waits/onewait.h"

using namespace basic;

namespace {
constexpr size_t kPrintBufferSize = 4081;

// Takes back what a failed write of fd, written under the name path itself, put there: a regular
// file of that name is removed (emptied where it cannot be), the file a link names is emptied, a
// device or a pipe is left alone. Whether nothing of what was written is kept.
bool undoDirectWrite(int fd, const std::string& path, BasicInterpreter::Impl::DirectUndo undo) {
  using Undo = BasicInterpreter::Impl::DirectUndo;
  if (undo == Undo::Nothing) return false;
  if (undo == Undo::Remove) {
    // Only while the name still names the file that was written.
    struct stat opened {};
    struct stat named {};
    if (::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
        opened.st_ino == named.st_ino && ::unlink(path.c_str()) == 0)
      return true;
  }
  return ::ftruncate(fd, 0) == 0;
}

// The name a write to path replaces: path itself, or for a symbolic link the file it leads to, so
// that the link stays a link and what it leads to is written as a file of that name would be. A
// link that leads nowhere yet, or loops, gives path.
std::string writtenName(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return path;
  std::string name = resolved;
  std::free(resolved);
  return name;
}
}  // namespace

void BasicInterpreter::Impl::appendToPrintBuffer(const std::string& text) {
  if (!running() || text.empty()) return;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t room = kPrintBufferSize - printBuffer.size();
    size_t take = std::min(room, text.size() - pos);
    printBuffer.append(text, pos, take);
    pos += take;
    if (printBuffer.size() >= kPrintBufferSize) flushPrintBuffer(nullptr);
  }
}

void BasicInterpreter::Impl::padToNextPrintZone() {
  if (!running()) return;
  size_t target = (printBuffer.size() / 8 + 1) * 8;
  if (target >= kPrintBufferSize + 1) {
    flushPrintBuffer(nullptr);
    target = 8;
  }
  printBuffer.append(target - printBuffer.size(), ' ');
}

void BasicInterpreter::Impl::flushPrintBuffer(Scanner* s) {
  if (printBuffer.empty()) return;
  if (outputKind == 3 && outputFd >= 0) {
    // Nothing more goes out once the Stop has come: the output is dropped as by a write it ended.
    if (stoppedHere()) {
      printBuffer.clear();
      outputNotWritten(s, ECANCELED);
      return;
    }
    std::string out;
    out.reserve(printBuffer.size() + 16);
    for (char c : printBuffer) {
      if (c == '\n') out += '\r';
      out += c;
    }
    // A device may hold its output (a busy printer, one after XOFF): the window is pumped meanwhile
    // and the Stop ends the write.
    platform::waits::Wait wait;
    if (!platform::waits::writeFd(outputFd, out.data(), out.size(), -1, wait)) {
      int err = errno;
      printBuffer.clear();
      outputNotWritten(s, err);
      return;
    }
  }
  printBuffer.clear();
}

// The output file is written to a temporary file beside its name and takes that name when it is
// closed: a write that fails (a full disk) never leaves a cut-off file under the name, and a file
// stored there before stays until the new one is whole. A name that is a link is taken for the file
// it leads to: the temporary file is made beside that file and takes its name. A device is written
// directly, and so is a name where no temporary file can be made (a folder where none may be made, a
// disk without a free inode for it; a link that leads to no file yet): the file itself may still be
// written, and when it cannot, its own error is the one raised. A name that is, or links to, a named
// pipe or a socket is refused as a file that cannot be written (a pipe's open would wait for a
// reader), and logged with why. A direct write that fails keeps nothing of what it wrote (see
// undoDirectWrite).
bool BasicInterpreter::Impl::openOutputFile() {
  outputTemp.clear();
  outputUndo = DirectUndo::Nothing;
  outputTarget = writtenName(outputPath);
  struct stat st {};
  const bool existing = ::lstat(outputTarget.c_str(), &st) == 0;
  if (!existing || S_ISREG(st.st_mode)) {
    // A file that may not be written is refused, as opening it would be.
    if (existing && ::access(outputTarget.c_str(), W_OK) != 0) return false;
    const size_t slash = outputTarget.rfind('/');
    platform::removeDeadTemporaries(slash == std::string::npos ? "."
                                    : slash == 0               ? "/"
                                                               : outputTarget.substr(0, slash));
    std::string temp;
    const int fd = platform::createTemporaryFor(outputTarget, existing ? st.st_mode & 07777 : 0666, temp);
    if (fd >= 0) {
      if (existing) ::fchmod(fd, st.st_mode & 07777);  // the umask must not narrow the replaced file's
      outputFd = fd;
      outputTemp = temp;
      return true;
    }
  }
  // A device's descriptor stays without blocking: its writes wait through the one wait.
  platform::InPlaceWrite direct;
  direct.devices = true;
  outputFd = platform::openFileForWriting(outputPath, direct);
  if (outputFd < 0) {
    const int err = errno;
    if (err == EINVAL)
      LOG4CXX_ERROR(log4cxx::Logger::getLogger("Menue"),
                    "The output file " << outputPath << " cannot be opened (" << platform::lastWriteError() << ")");
    errno = err;
    return false;
  }
  struct stat opened {};
  struct stat named {};
  if (::fstat(outputFd, &opened) == 0 && S_ISREG(opened.st_mode))
    outputUndo =
        ::lstat(outputPath.c_str(), &named) == 0 && S_ISLNK(named.st_mode) ? DirectUndo::Empty : DirectUndo::Remove;
  else
    outputIsDevice = true;
  return true;
}

// Closes the output's descriptor. Given up (a write or drain the Stop ended, a failed write), what a
// device still holds to send is dropped first, so that the close waits for nothing. A device closed
// after its drain keeps every byte: a pseudo-terminal's drain ends at once, and what its far side
// has not read yet is still to be read there after the close.
void BasicInterpreter::Impl::closeOutputDescriptor(bool givenUp) {
  if (outputFd < 0) return;
  if (outputIsDevice && givenUp) platform::serial::discardOutput(outputFd);
  ::close(outputFd);
  outputFd = -1;
  outputIsDevice = false;
}

// Flushes the output and closes the output file; a file written through a temporary file takes its
// name now, once it is whole on the disk. A device has sent what it holds before it is closed: that
// wait is the one wait too, and the Stop ends it as it ends a write.
void BasicInterpreter::Impl::finishOutputFile(Scanner* s) {
  flushPrintBuffer(s);
  if (outputFd < 0) return;
  if (outputTemp.empty()) {
    if (outputIsDevice) {
      platform::waits::Wait wait;
      if (!platform::serial::drainOutputWithin(outputFd, wait)) {
        outputNotWritten(s, errno);
        return;
      }
    }
    closeOutputDescriptor(false);
    outputUndo = DirectUndo::Nothing;
    return;
  }
  const int fd = outputFd;
  outputFd = -1;
  bool whole = ::fsync(fd) == 0;
  int err = errno;
  if (::close(fd) != 0 && whole) {
    whole = false;
    err = errno;
  }
  if (whole && std::rename(outputTemp.c_str(), outputTarget.c_str()) != 0) {
    whole = false;
    err = errno;
  }
  if (whole) {
    platform::releaseTemporary(outputTemp);
    outputTemp.clear();
  } else {
    outputNotWritten(s, err);
  }
}

// Takes back what was written of the output: the temporary file is removed, a file written under
// its own name undone (see undoDirectWrite), what a device still holds dropped. Whether nothing of
// it is kept.
static bool discardWritten(BasicInterpreter::Impl& in) {
  bool removed = false;
  if (in.outputFd >= 0 && in.outputTemp.empty()) removed = undoDirectWrite(in.outputFd, in.outputPath, in.outputUndo);
  in.closeOutputDescriptor(true);
  in.outputUndo = BasicInterpreter::Impl::DirectUndo::Nothing;
  if (!in.outputTemp.empty()) {
    std::error_code ec;
    removed = platform::removeFile(in.outputTemp, ec);
    platform::releaseTemporary(in.outputTemp);
    in.outputTemp.clear();
  }
  return removed;
}

// A write of the output file failed: what was written of it is removed (a cut-off file would pass
// for a whole result), later output to it is discarded until the next OPEN, and the file error is
// raised, told by the host's own box when it has one. A write that the Stop (or the window's close)
// ended is no failure of the file: it is logged, and the box is left out.
void BasicInterpreter::Impl::outputNotWritten(Scanner* s, int err) {
  const bool removed = discardWritten(*this);
  const bool stopped = err == ECANCELED;
  if (stopped) outputDropped = true;
  LOG4CXX_ERROR(log4cxx::Logger::getLogger("Menue"),
                "The output file " << outputPath
                                   << (stopped ? std::string(" was not written: the Stop ended its write")
                                               : " cannot be written (" + std::string(std::strerror(err)) + ")")
                                   << (removed ? ": nothing of it is kept" : ""));
  const std::string text = recordScriptError(s, fileErrorNumber(err));
  if (text.empty() || handlerKind != HandlerKind::None || stopped) return;
  if (!host.showUnwrittenFile(outputPath, err)) showScriptErrorBox(text);
}

// Whether the Stop has come during the statement under way (every statement clears the host's
// flag), or the one wait says the window's waits are to end.
bool BasicInterpreter::Impl::stoppedHere() { return host.userBreakSet() || platform::waits::stopRequested(); }

// The Stop ended the program before it closed its output: nothing of it takes the output's name, so a
// result file stored there before stays as it was.
void BasicInterpreter::Impl::dropOutputAfterStop() {
  printBuffer.clear();
  if (outputFd < 0) return;
  const bool device = outputIsDevice;
  const bool removed = discardWritten(*this);
  outputDropped = true;
  outputKind = 0;
  LOG4CXX_WARN(log4cxx::Logger::getLogger("Menue"), "The Stop ended the print program before it closed its output "
                                                        << outputPath
                                                        << (device ? ": what the device had not sent is dropped" : "")
                                                        << (removed ? ": nothing of it is kept" : ""));
}

// A file that is no longer selected is never written again (only OPEN selects a file), so it is
// closed at once: a program that switches to the console in a loop does not pile up open files.
void BasicInterpreter::Impl::selectConsole() {
  finishOutputFile(nullptr);
  outputKind = 0;
}

void BasicInterpreter::Impl::closeAllOutput() {
  finishOutputFile(nullptr);
  outputKind = 0;
}

void BasicInterpreter::Impl::executeOpen(Scanner& s) {
  if (!running()) return;
  skipToken(s);
  std::string name = stringExpression(s);
  if (!running()) return;
  finishOutputFile(&s);
  outputPath = hostPath(name);
  if (!openOutputFile()) {
    int err = errno;
    outputKind = 0;
    // A disk without room for the file is told as one that cuts a file off: the file box names it.
    if (err == ENOSPC || err == EDQUOT)
      outputNotWritten(&s, err);
    else
      raiseFileError(&s, -1, err);
    return;
  }
  outputKind = 3;
}

void BasicInterpreter::Impl::executeClose() {
  if (!running()) return;
  finishOutputFile(nullptr);
}

void BasicInterpreter::Impl::executePrint(Scanner& s) {
  if (!running()) return;
  skipToken(s);
  if (nextToken(s) == T_HASH) {
    skipToken(s);
    numericExpression(s, 10);
    if (!expectToken(s, T_COMMA, 13)) return;
  } else {
    selectConsole();
  }
  std::string format;
  bool anyItem = false;
  for (;;) {
    int t = getExpressionType(s);
    if (t == T_EOL) {
      if (!anyItem) appendToPrintBuffer("\n");
      flushPrintBuffer(&s);
      return;
    }
    if (t == T_COMMA || t == T_SEMICOLON) {
      // no item before the separator
    } else if (t == TYPE_STRING) {
      appendToPrintBuffer(stringExpression(s));
    } else if (t == TYPE_NUMERIC) {
      Value v = numericExpression(s, 10);
      if (running()) appendToPrintBuffer(FormatNumber(v, format));
    } else if (t == K_USING) {
      skipToken(s);
      format = stringExpression(s);
    } else if (t == K_TAB) {
      skipToken(s);
      int32_t column = toInt32(numericExpression(s, 10).v);
      if (column > 255) column = 255;
      if (running() && column > static_cast<int32_t>(printBuffer.size()))
        appendToPrintBuffer(std::string(static_cast<size_t>(column) - printBuffer.size(), ' '));
    } else if (t == K_BYTE) {
      flushPrintBuffer(&s);
      skipToken(s);
      numericExpression(s, 10);
    } else if (t == K_PROPERTY) {
      if (outputKind == 3 && outputFd >= 0) return;
      flushPrintBuffer(&s);
      skipToken(s);
      stringExpression(s);
      return;
    } else {
      reportScriptError(&s, 3);
      return;
    }
    if (!running()) return;
    int sep = nextToken(s);
    if (sep == T_EOL) break;
    if (sep == T_COMMA)
      padToNextPrintZone();
    else if (sep != T_SEMICOLON) {
      reportScriptError(&s, 61);
      return;
    }
    skipToken(s);
    anyItem = true;
  }
  appendToPrintBuffer("\n");
  flushPrintBuffer(&s);
}

void BasicInterpreter::Impl::executeInput(Scanner& s) {
  skipToken(s);
  std::string prompt;
  bool password = false;
  int t = nextToken(s);
  if (t == T_EOL) {
  } else if (t == T_HASH) {
    skipToken(s);
    int32_t n = integerExpression(s);
    if (running()) globalElement("OPEN", n, kNoIndex);
  } else if (t == T_STAR) {
    skipToken(s);
    if (nextToken(s) == T_COMMA) {
      skipToken(s);
      prompt = stringExpression(s);
      password = true;
    }
  } else {
    prompt = stringExpression(s);
  }
  VarElement* target = nullptr;
  int type = TYPE_ANY;
  if (nextToken(s) == T_COMMA) {
    skipToken(s);
    target = resolveVariable(s, type);
  }
  expectEndOfStatement(s);
  if (!running()) return;
  std::optional<std::string> answer = host.inputDialog(prompt, password);
  if (g_scriptRunState != 1) {
    handlerKind = HandlerKind::None;
    handlerLine = nullptr;
    if (g_scriptRunState == 2) g_scriptRunState = 3;
    reportScriptError(&s, 199);
    return;
  }
  std::string text = answer.value_or(std::string());
  size_t cut = text.find_first_of("\r\n");
  if (cut != std::string::npos) text.resize(cut);
  if (!target) return;
  if (type == TYPE_STRING) {
    setStringValue(target, text);
  } else {
    Value v = stringToValue(text, &s);
    setNumberValue(target, v);
  }
}
