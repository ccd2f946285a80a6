/*
 * Copies ASCII runs in bulk and sends every other byte through the shared decoder, keeping or
 * replacing what it measures.
 */
#include "base/utf8.h"

namespace velkor::base {

std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    std::size_t run = pos;
    while (run < bytes.size() && static_cast<unsigned char>(bytes[run]) < 0x80) ++run;
    out.append(bytes.substr(pos, run - pos));
    pos = run;
    if (pos >= bytes.size()) break;
    const Utf8Sequence seq = decode_utf8_at(bytes, pos);
    if (seq.well_formed) {
      out.append(bytes.substr(pos, seq.length));
    } else {
      out.append("\xEF\xBF\xBD");
    }
    // Length is at least 1 even when ill-formed, so the loop ends; E2 82 41 skips two bytes,
    // giving U+FFFD then "A".
    pos += seq.length;
  }
  return out;
}

}  // namespace velkor::base
