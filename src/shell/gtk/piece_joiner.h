#pragma once
// The web process's side of requests that arrive in pieces: each request names itself by an id its sender
// made, and its bytes gather in a memory file of its own, sealed when its end arrives. Header-only, so that
// the web-process extension, which links no library of ours, uses it as the tests do.
//
// What arrives: a begin carries the id alone; each piece and the end carry "<id>:<n>:" followed by their text,
// n counting 1, 2, … over the request's pieces, the end included. An id is 1 to 64 of [0-9a-z]. The page's
// own world can make such events too, so whatever does not fit the request it names (an unknown id, an id
// begun twice, a piece out of order, anything after the end) is refused and leaves every request as it was:
// an event can fail only the request it is the next piece of, and its sender learns of each refusal.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/linux/sealed_memory.h"

namespace velkor::shell {

inline constexpr std::size_t kLongestPieceId = 64;
/// Requests in pieces open at one time; a begin beyond them is refused (its sender then sends whole).
inline constexpr std::size_t kMostOpenPiecedRequests = 8;

/// The memory files the joiner writes to.
struct MemoryFiles {
  static int make() { return platform::make_memory_file("velkor-bridge-text"); }
  static bool write(int fd, const char* data, std::size_t size) { return platform::write_memory_file(fd, data, size); }
  static bool seal(int fd) { return platform::seal_memory_file(fd); }
  static void close(int fd) { platform::close_memory_file(fd); }
};

/// A piece's or an end's header read: the id, the piece's number and the text after the header.
struct PieceHeader {
  std::string_view id;
  std::uint64_t number = 0;
  std::string_view text;
};

inline bool is_piece_id(std::string_view id) {
  if (id.empty() || id.size() > kLongestPieceId) return false;
  for (const char c : id) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'))) return false;
  }
  return true;
}

/// Reads "<id>:<n>:" at the start of `data`; false when it is not there.
inline bool read_piece_header(std::string_view data, PieceHeader& header) {
  const std::size_t colon = data.substr(0, kLongestPieceId + 1).find(':');
  if (colon == std::string_view::npos || !is_piece_id(data.substr(0, colon))) return false;
  std::size_t at = colon + 1;
  std::uint64_t number = 0;
  const std::size_t digits_from = at;
  while (at < data.size() && data[at] >= '0' && data[at] <= '9' && at - digits_from < 18) {
    number = number * 10 + static_cast<std::uint64_t>(data[at] - '0');
    ++at;
  }
  if (at == digits_from || at >= data.size() || data[at] != ':' || number == 0) return false;
  header = PieceHeader{data.substr(0, colon), number, data.substr(at + 1)};
  return true;
}

template <class Files = MemoryFiles>
class PieceJoiner {
 public:
  PieceJoiner() = default;
  PieceJoiner(const PieceJoiner&) = delete;
  PieceJoiner& operator=(const PieceJoiner&) = delete;
  ~PieceJoiner() { clear(); }

  /// Opens the request `id`: false when the id is malformed or already open, when as many requests as may
  /// be are open, or when no memory file was to be had.
  bool begin(std::string_view id) {
    if (!is_piece_id(id) || find(id) != kNone || open_.size() >= kMostOpenPiecedRequests) return false;
    const int fd = Files::make();
    if (fd < 0) return false;
    open_.push_back(Open{std::string(id), fd, 1});
    return true;
  }

  /// Appends a piece to the request it names: false when it fits no open request as its next piece. A piece
  /// that fits but could not be written ends its request, which then refuses its later pieces.
  bool piece(std::string_view data) { return take(data) != kNone; }

  /// The end of a request: the request's memory file, sealed, whose descriptor is the caller's; -1 when the
  /// end fits no open request as its next piece (nothing changes), or when its bytes could not be written or
  /// sealed (the request is ended).
  int end(std::string_view data) {
    const std::size_t found = take(data);
    if (found == kNone) return -1;
    const int fd = open_[found].fd;
    open_.erase(open_.begin() + static_cast<std::ptrdiff_t>(found));
    if (Files::seal(fd)) return fd;
    Files::close(fd);
    return -1;
  }

  /// Drops every open request (a new document has no part in the old one's).
  void clear() {
    for (const Open& request : open_) Files::close(request.fd);
    open_.clear();
  }

  std::size_t open_requests() const { return open_.size(); }

 private:
  struct Open {
    std::string id;
    int fd;
    std::uint64_t next;  // the number the next piece must carry
  };
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  std::size_t find(std::string_view id) const {
    for (std::size_t i = 0; i < open_.size(); ++i) {
      if (open_[i].id == id) return i;
    }
    return kNone;
  }

  // The place of the open request whose next piece `data` is, with the piece written; kNone when there is
  // none, or when the piece could not be written (that request is then dropped).
  std::size_t take(std::string_view data) {
    PieceHeader header;
    if (!read_piece_header(data, header)) return kNone;
    const std::size_t found = find(header.id);
    if (found == kNone || header.number != open_[found].next) return kNone;
    Open& request = open_[found];
    if (!Files::write(request.fd, header.text.data(), header.text.size())) {
      Files::close(request.fd);
      open_.erase(open_.begin() + static_cast<std::ptrdiff_t>(found));
      return kNone;
    }
    ++request.next;
    return found;
  }

  std::vector<Open> open_;
};

}  // namespace velkor::shell
