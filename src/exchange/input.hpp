// The input files of an import: opened and checked before the import begins, then read
// a piece at a time, so that no file is ever held in memory whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "exchange/encoding.hpp"
#include "exchange/report.hpp"

namespace kv::exchange {

// The bounds of the work an input may cause.
inline constexpr std::size_t kPiece = 256 * 1024;             // bytes read at a time
inline constexpr std::size_t kFieldLimit = 16 * 1024;         // bytes kept of one value
inline constexpr std::uint64_t kUnzippedLimit = 1ULL << 30;   // bytes read from a zip file
inline constexpr std::size_t kJsonTitleLimit = 1024 * 1024;  // bytes of one JSON title
inline constexpr int kJsonDepthLimit = 32;

// Bytes read in pieces from their start, again from the start after rewind().
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // The next piece, empty at the end. FileError when the bytes cannot be read.
  virtual std::string_view read() = 0;
  virtual void rewind() = 0;
  virtual std::uint64_t size() const = 0;  // 0: unknown
};

// An input file, open. Only a regular file is taken; "-" is standard input, copied to a
// temporary file first (removed when the object goes).
class InputFile : public ByteSource {
 public:
  InputFile() = default;
  ~InputFile() override;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Opens path; "" or why it cannot be read ("NAME: is a folder, not a file"). name is
  // how messages name the file; copying is told the bytes of standard input copied so far.
  std::string open(const std::string& path, const std::string& name,
                   const std::function<void(std::uint64_t)>& copying = {});

  std::string_view read() override;
  void rewind() override;
  std::uint64_t size() const override { return size_; }
  int fd() const { return fd_; }
  // The first bytes of the file (up to a piece), for recognising its format.
  std::string_view head() const { return head_; }

 private:
  int fd_ = -1;
  std::uint64_t size_ = 0;
  std::string head_;
  std::string buffer_;
};

// A source's text as UTF-8, in pieces: UTF-8 with or without a byte-order mark (the mark
// left out), UTF-16 with a byte-order mark (converted), or, where no encoding is declared
// and the text is not valid UTF-8, Windows-1252 (converted). Invalid UTF-8 where it is
// declared is FileError "invalid UTF-8" with its line and column.
class TextSource {
 public:
  // Without declared_utf8 the whole source is read once first, to find its encoding.
  TextSource(ByteSource& bytes, bool declared_utf8);
  Encoding encoding() const { return encoding_; }
  // The next piece of text, empty at the end; a piece never ends inside a character.
  std::string_view read();
  void rewind();
  std::uint64_t done() const { return done_; }  // bytes of the source read so far
  std::uint64_t total() const { return bytes_.size(); }
  // The line and column of a byte offset of the text. Reads the text again from its start:
  // for an error, after which nothing more is read.
  Place place_of(std::uint64_t offset);

 private:
  std::string_view raw();  // the next piece of the source, its byte-order mark left out

  ByteSource& bytes_;
  bool declared_;
  Encoding encoding_ = Encoding::Utf8;
  bool started_ = false;
  bool locating_ = false;  // in place_of(): no check
  std::uint64_t done_ = 0;   // bytes of the source read
  std::uint64_t text_ = 0;   // bytes of text handed out
  std::string carry_;        // bytes of a character the last piece cut
  std::string out_;          // the piece handed out when it is not the source's own
};

// The encoding a file's first bytes show by a byte-order mark: UTF-8 or UTF-16; Utf8
// without one.
Encoding marked_encoding(std::string_view head);
// The first bytes of a file as UTF-8 text, for recognising its format.
std::string head_text(std::string_view head);

}  // namespace kv::exchange
