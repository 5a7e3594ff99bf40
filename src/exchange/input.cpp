/*
 * Reads an import file as bytes and hands it on as UTF-8 text. InputFile opens a path or copies
 * standard input to a temporary file, so that either can be read from its start more than once.
 * TextSource settles the encoding first, by the mark or by reading the whole file, then converts
 * piece by piece, carrying a character cut between two pieces over to the next. In both, an empty
 * piece means the end. Faults found while reading are thrown as FileError, while InputFile::open()
 * returns a message.
 */
#include "exchange/input.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "base/utf8.hpp"

namespace kv::exchange {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16Le = "\xFF\xFE";
constexpr std::string_view kUtf16Be = "\xFE\xFF";
// The length is given because the mark contains zero bytes, at which a view made from a plain
// literal would end.
constexpr std::string_view kUtf32Le("\xFF\xFE\x00\x00", 4);
constexpr std::string_view kUtf32Be("\x00\x00\xFE\xFF", 4);

std::string system_error(int e) { return std::strerror(e); }

// The kind of a file that is not a regular file, as a message names it.
std::string not_regular(mode_t mode) {
  if (S_ISDIR(mode)) return "is a folder, not a file";
  if (S_ISFIFO(mode)) return "is a FIFO, not a regular file (give - to read standard input)";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device, not a regular file";
  if (S_ISSOCK(mode)) return "is a socket, not a regular file";
  return "is not a regular file";
}

// A file no other process can see, removed when it is closed.
int temporary_file() {
  const char* tmp = std::getenv("TMPDIR");
  const std::string dir = tmp && *tmp ? tmp : "/tmp";
#ifdef O_TMPFILE
  // Makes a file that never has a name. Where the system or the folder's file system does not
  // support it, the open fails and a named file is made and unlinked at once.
  const int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
#endif
  std::string pattern = dir + "/korven-import-XXXXXX";
  const int named = ::mkstemp(pattern.data());
  if (named >= 0) ::unlink(pattern.c_str());
  return named;
}

// write() may take only part of the bytes, so it is repeated from where it stopped. On false,
// errno still tells the caller why.
bool write_all(int fd, const char* p, std::size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

ssize_t read_some(int fd, char* p, std::size_t n) {
  for (;;) {
    const ssize_t r = ::read(fd, p, n);
    if (r >= 0 || errno != EINTR) return r;
  }
}

// Appends UTF-16 code units as UTF-8; returns the bytes used (a cut unit or pair is left).
// FileError for a lone surrogate.
std::size_t utf16_to_utf8(std::string_view in, bool big_endian, std::uint64_t at,
                          std::string& out) {
  auto unit = [&](std::size_t i) {
    const auto a = static_cast<unsigned char>(in[i]), b = static_cast<unsigned char>(in[i + 1]);
    return static_cast<char32_t>(big_endian ? (a << 8) | b : (b << 8) | a);
  };
  std::size_t i = 0;
  while (i + 2 <= in.size()) {
    char32_t c = unit(i);
    std::size_t used = 2;
    if (c >= 0xD800 && c <= 0xDBFF) {
      // The second half of the pair is not here yet: both halves are left for the next call, and
      // the returned count stops before them.
      if (i + 4 > in.size()) break;
      const char32_t low = unit(i + 2);
      if (low < 0xDC00 || low > 0xDFFF) c = 0xDC00;  // reported below
      else c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
      used = 4;
    }
    if (c >= 0xD800 && c <= 0xDFFF) {
      throw FileError(Place{}, "invalid UTF-16 (a lone surrogate at byte " +
                                   std::to_string(at + i + 1) + ")");
    }
    base::utf8::append(out, c);
    i += used;
  }
  return i;
}

}  // namespace

// ---------------------------------------------------------------- InputFile

InputFile::~InputFile() {
  if (fd_ >= 0) ::close(fd_);
}

// Returns "" or a message. Afterwards the descriptor stands at the start of the file and head_
// holds its first bytes, at most kPiece of them.
std::string InputFile::open(const std::string& path, const std::string& name,
                            const std::function<void(std::uint64_t)>& copying) {
  if (path == "-") {
    fd_ = temporary_file();
    if (fd_ < 0) return "cannot make a temporary file for standard input (" + system_error(errno) + ")";
    std::string piece(kPiece, '\0');
    std::uint64_t copied = 0;
    for (;;) {
      // Called before each read, the first time with 0, so that a wait for slow input can be
      // shown.
      if (copying) copying(copied);
      const ssize_t n = read_some(STDIN_FILENO, piece.data(), piece.size());
      if (n < 0) return name + ": cannot be read (" + system_error(errno) + ")";
      if (n == 0) break;
      if (!write_all(fd_, piece.data(), static_cast<std::size_t>(n))) {
        return "cannot copy standard input to a temporary file (" + system_error(errno) + ")";
      }
      copied += static_cast<std::uint64_t>(n);
    }
    // Writing left the offset at the end of the copy; without going back, read() would find
    // nothing.
    if (::lseek(fd_, 0, SEEK_SET) != 0) return name + ": cannot be read (" + system_error(errno) + ")";
  } else {
    // Not blocking: a FIFO is refused below, not waited on.
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) return name + ": cannot be read (" + system_error(errno) + ")";
  }
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return name + ": cannot be read (" + system_error(errno) + ")";
  // Tested on the open descriptor, not on the path, so the answer is about the very file that will
  // be read.
  if (!S_ISREG(st.st_mode)) return name + ": " + not_regular(st.st_mode);
  const int flags = ::fcntl(fd_, F_GETFL);
  // The flag was needed only for the open; reading goes on in the ordinary blocking way.
  if (flags >= 0) (void)::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
  size_ = static_cast<std::uint64_t>(st.st_size);
  head_.assign(kPiece, '\0');
  std::size_t got = 0;
  while (got < head_.size()) {
    // pread() does not move the offset, so the first read() still starts at byte 0. It may return
    // less than asked for, hence the loop until the head is full or the file ends.
    const ssize_t n = ::pread(fd_, head_.data() + got, head_.size() - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return name + ": cannot be read (" + system_error(errno) + ")";
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  head_.resize(got);
  return "";
}

// The view points into buffer_ and holds only until the next call, which overwrites it. It is
// empty at the end of the file.
std::string_view InputFile::read() {
  buffer_.resize(kPiece);
  const ssize_t n = read_some(fd_, buffer_.data(), buffer_.size());
  if (n < 0) throw FileError(Place{}, "cannot be read (" + system_error(errno) + ")");
  return std::string_view(buffer_.data(), static_cast<std::size_t>(n));
}

void InputFile::rewind() {
  if (::lseek(fd_, 0, SEEK_SET) != 0) throw FileError(Place{}, "cannot be read (" + system_error(errno) + ")");
}

// ---------------------------------------------------------------- TextSource

Encoding marked_encoding(std::string_view head) {
  // UTF-32 has to be tested first: its little-endian mark FF FE 00 00 begins with the UTF-16 mark
  // FF FE and would be taken for that.
  if (head.substr(0, 4) == kUtf32Le || head.substr(0, 4) == kUtf32Be) {
    throw FileError(Place{}, "the file is UTF-32, which is not read (save it as UTF-8)");
  }
  if (head.substr(0, 3) == kUtf8Bom) return Encoding::Utf8Bom;
  if (head.substr(0, 2) == kUtf16Le) return Encoding::Utf16Le;
  if (head.substr(0, 2) == kUtf16Be) return Encoding::Utf16Be;
  return Encoding::Utf8;
}

// Text without a mark is returned byte for byte, so Windows-1252 is not converted here. The
// FileError for UTF-32 comes from outside the try block and reaches the caller.
std::string head_text(std::string_view head) {
  const Encoding e = marked_encoding(head);
  if (e == Encoding::Utf8Bom) return std::string(head.substr(3));
  if (e != Encoding::Utf16Le && e != Encoding::Utf16Be) return std::string(head);
  std::string out;
  try {
    (void)utf16_to_utf8(head.substr(2), e == Encoding::Utf16Be, 2, out);
  } catch (const FileError&) {
    // what was converted is enough to recognise the format; the reader reports the fault
  }
  return out;
}

TextSource::TextSource(ByteSource& bytes, bool declared_utf8) : bytes_(bytes), declared_(declared_utf8) {
  bytes_.rewind();
  const std::string head(bytes_.read().substr(0, 4));
  encoding_ = marked_encoding(head);
  // The mark counts as a declaration: invalid bytes after it are an error in read(), not a reason
  // to take the file for Windows-1252.
  if (encoding_ == Encoding::Utf8Bom) declared_ = true;
  if (encoding_ == Encoding::Utf8 && !declared_) {
    // Valid UTF-8 throughout, or Windows-1252.
    bytes_.rewind();
    std::string carry;
    for (;;) {
      const std::string_view p = bytes_.read();
      if (p.empty()) {
        // The file ends inside a character, which valid UTF-8 does not do: "caf" followed by a
        // last byte E9 is thus read as Windows-1252.
        if (!carry.empty()) encoding_ = Encoding::Windows1252;
        break;
      }
      std::string_view piece = p;
      std::string joined;
      if (!carry.empty()) {
        joined = carry;
        joined.append(p);
        piece = joined;
      }
      const std::size_t tail = base::utf8::incomplete_tail(piece);
      if (invalid_utf8_at(piece.substr(0, piece.size() - tail)) != std::string_view::npos) {
        encoding_ = Encoding::Windows1252;
        break;
      }
      // Bytes of a character cut at the end of the piece are judged with the next one; tested now,
      // they would make a valid file look invalid.
      carry.assign(piece.substr(piece.size() - tail));
    }
  }
  rewind();
}

void TextSource::rewind() {
  bytes_.rewind();
  started_ = false;
  done_ = text_ = 0;
  carry_.clear();
}

// The next bytes of the file without its mark. done_ counts the mark too, so it stays an offset in
// the file.
std::string_view TextSource::raw() {
  std::string_view p = bytes_.read();
  done_ += p.size();
  if (!started_) {
    started_ = true;
    if (encoding_ == Encoding::Utf8Bom) p.remove_prefix(std::min<std::size_t>(3, p.size()));
    if (encoding_ == Encoding::Utf16Le || encoding_ == Encoding::Utf16Be) {
      p.remove_prefix(std::min<std::size_t>(2, p.size()));
    }
  }
  return p;
}

// Returns the next piece as UTF-8, valid until the next call; only the end of the file gives an
// empty one.
std::string_view TextSource::read() {
  for (;;) {
    const std::string_view p = raw();
    std::string_view piece;
    switch (encoding_) {
      case Encoding::Windows1252:
        out_ = windows1252_to_utf8(p);
        piece = out_;
        break;
      case Encoding::Utf16Le:
      case Encoding::Utf16Be: {
        out_.clear();
        std::string joined = carry_;
        joined.append(p);
        const std::size_t used =
            utf16_to_utf8(joined, encoding_ == Encoding::Utf16Be, done_ - p.size() - carry_.size(), out_);
        carry_.assign(std::string_view(joined).substr(used));
        if (p.empty() && !carry_.empty()) {
          throw FileError(Place{}, "invalid UTF-16 (the file ends inside a character)");
        }
        piece = out_;
        break;
      }
      case Encoding::Utf8:
      case Encoding::Utf8Bom: {
        piece = p;
        if (!carry_.empty()) {
          out_ = carry_;
          out_.append(p);
          piece = out_;
        }
        // At the end no more bytes can complete the character, so what was carried is passed on as
        // text, and for declared UTF-8 the check below refuses it.
        const std::size_t tail = p.empty() ? 0 : base::utf8::incomplete_tail(piece);
        // A file not declared was read through by the constructor, so it is not checked again.
        // place_of() switches the check off, since it reads past the same bytes and would
        // otherwise call itself without end.
        if (declared_ && !locating_) {
          const std::size_t bad = invalid_utf8_at(piece.substr(0, piece.size() - tail));
          if (bad != std::string_view::npos) {
            throw FileError(place_of(text_ + bad), "invalid UTF-8 (the file is declared UTF-8)");
          }
        }
        std::string rest(piece.substr(piece.size() - tail));
        piece.remove_suffix(tail);
        carry_ = std::move(rest);
        break;
      }
    }
    text_ += piece.size();
    // A piece can hold nothing but part of a character. The loop then reads on, because returning
    // an empty view would tell the caller that the file has ended.
    if (!piece.empty() || p.empty()) return piece;
  }
}

// Finds the line and column of a byte offset in the UTF-8 text by reading it again from the start.
// This loses the reading position, so it suits a caller that is about to throw.
Place TextSource::place_of(std::uint64_t offset) {
  rewind();
  locating_ = true;
  std::size_t line = 1, column = 1;
  std::uint64_t at = 0;
  for (std::string_view p = read(); !p.empty() && at < offset; p = read()) {
    for (std::size_t i = 0; i < p.size() && at < offset; ++i, ++at) {
      const auto b = static_cast<unsigned char>(p[i]);
      if (b == '\n') {
        ++line;
        column = 1;
      } else if ((b & 0xC0) != 0x80) {
        ++column;
      }
    }
  }
  locating_ = false;
  return Place::at_line(line, column);
}

}  // namespace kv::exchange
