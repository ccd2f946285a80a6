#include "records/json_writer.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

#include "base/hex.h"
#include "base/utf8.h"
#include "records/string_scan.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace velkor::json {

namespace {

// The largest buffer write_text keeps between documents (a record file of a large mod fits).
constexpr std::size_t kKeptScratch = std::size_t{16} << 20;

// The first byte at or after p that is '"', '\\', a control character or non-ASCII; `end` when none is.
inline const char* skip_plain(const char* p, const char* end) {
#if defined(__SSE2__) || defined(_M_X64)
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  const __m128i space = _mm_set1_epi8(0x20);
  while (end - p >= 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // Signed compare: the bytes 0x80..0xFF are negative, so "below a space" takes them in as well.
    const __m128i care =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, quote), _mm_cmpeq_epi8(x, backslash)), _mm_cmplt_epi8(x, space));
    const int mask = _mm_movemask_epi8(care);
    if (mask != 0) return p + std::countr_zero(static_cast<unsigned>(mask));
    p += 16;
  }
#endif
  while (end - p >= 8 && !string_scan::word_needs_care(p)) p += 8;
  while (p < end) {
    const auto c = static_cast<unsigned char>(*p);
    if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\') break;
    ++p;
  }
  return p;
}

// Escapes `s` into `out`; each run of bytes that is copied as it stands goes to `run(first, length)`, so
// that a streaming writer can keep its buffer bounded however long the run.
template <class Run>
void escape(std::string& out, std::string_view s, Run&& run) {
  const char* p = s.data();
  const char* end = p + s.size();
  const char* start = p;
  out.push_back('"');
  while (p < end) {
    p = skip_plain(p, end);
    if (p == end) break;
    const auto c = static_cast<unsigned char>(*p);
    if (c >= 0x80) {
      const base::Utf8Sequence seq = base::decode_utf8(p, end);
      if (!seq.well_formed) {
        run(start, static_cast<std::size_t>(p - start));
        out.append("\xEF\xBF\xBD", 3);
        p += seq.length;
        start = p;
      } else {
        p += seq.length;
      }
      continue;
    }
    run(start, static_cast<std::size_t>(p - start));
    switch (c) {
      case '"':
        out.append("\\\"", 2);
        break;
      case '\\':
        out.append("\\\\", 2);
        break;
      case '\b':
        out.append("\\b", 2);
        break;
      case '\t':
        out.append("\\t", 2);
        break;
      case '\n':
        out.append("\\n", 2);
        break;
      case '\f':
        out.append("\\f", 2);
        break;
      case '\r':
        out.append("\\r", 2);
        break;
      default: {
        const char esc[6] = {'\\', 'u', '0', '0', base::hex_digit(c >> 4), base::hex_digit(c)};
        out.append(esc, 6);
      }
    }
    ++p;
    start = p;
  }
  run(start, static_cast<std::size_t>(p - start));
  out.push_back('"');
}

}  // namespace

void append_escaped_string(std::string& out, std::string_view s) {
  escape(out, s, [&](const char* first, std::size_t n) { out.append(first, n); });
}

Writer::Writer(Sink& sink, bool pretty) : out_(&buffer_), sink_(&sink), pretty_(pretty) {
  buffer_.reserve(kSpillAt + 64);
}

void Writer::string(std::string_view s) {
  if (!sink_) {
    append_escaped_string(*out_, s);
    return;
  }
  // Long runs are copied into the buffer too, a slice at a time, rather than handed to the sink from where
  // they are held: the kernel copies a file's bytes far faster from one small buffer that it has read
  // before than from megabytes of memory it reads for the first time (measured: several times faster on
  // the first write of a large mod), and the copy into the buffer costs little next to that.
  escape(*out_, s, [&](const char* first, std::size_t n) {
    while (n > 0) {
      const std::size_t room = kSpillAt > out_->size() ? kSpillAt - out_->size() : 0;
      if (room == 0) {
        spill();
        continue;
      }
      const std::size_t take = n < room ? n : room;
      out_->append(first, take);
      first += take;
      n -= take;
    }
    if (out_->size() >= kSpillAt) spill();  // escapes fill the buffer between runs too
  });
  if (out_->size() >= kSpillAt) spill();
}

std::string write_text(bool pretty, void (*fill)(Writer&, const void*), const void* value) {
  // A document is built in a buffer that this thread keeps, then copied once into a string of its size:
  // growing a fresh string by doubling copies the text several times and touches new pages each time.
  thread_local std::string scratch;
  thread_local bool busy = false;
  if (busy) {  // a document written while another is (a codec that writes one inside its value)
    std::string out;
    Writer w(out, pretty);
    fill(w, value);
    return out;
  }
  busy = true;
  struct Done {
    ~Done() {
      if (scratch.capacity() > kKeptScratch) std::string().swap(scratch);
      scratch.clear();
      busy = false;
    }
  } done;
  scratch.clear();
  Writer w(scratch, pretty);
  fill(w, value);
  // A document larger than what is kept would be let go of afterwards: it is handed out as it is rather
  // than copied once more into fresh memory of its size.
  if (scratch.size() > kKeptScratch) return std::move(scratch);
  return std::string(scratch);
}

void Writer::spill() {
  if (buffer_.empty()) return;
  sink_->write(buffer_);
  buffer_.clear();
}

void append_int(std::string& out, std::int64_t v) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, static_cast<std::size_t>(r.ptr - buf));
}

void append_uint(std::string& out, std::uint64_t v) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, static_cast<std::size_t>(r.ptr - buf));
}

void append_double(std::string& out, double d) {
  if (!std::isfinite(d)) {
    out.append("null", 4);
    return;
  }
  // Shortest round-trip digits and the decimal exponent, re-laid out.
  char buf[40];
  const auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
  const char* p = buf;
  const char* end = r.ptr;
  if (*p == '-') {
    out.push_back('-');
    ++p;
  }
  char digits[24];
  int nd = 0;
  while (p < end && *p != 'e') {
    if (*p != '.') digits[nd++] = *p;
    ++p;
  }
  ++p;  // 'e'
  const bool exp_negative = *p == '-';
  ++p;
  int e = 0;
  while (p < end) e = e * 10 + (*p++ - '0');
  if (exp_negative) e = -e;

  if (e >= -5 && e <= 15) {
    if (e >= 0) {
      const int int_digits = e + 1;
      if (nd <= int_digits) {
        out.append(digits, static_cast<std::size_t>(nd));
        out.append(static_cast<std::size_t>(int_digits - nd), '0');
        out.append(".0", 2);
      } else {
        out.append(digits, static_cast<std::size_t>(int_digits));
        out.push_back('.');
        out.append(digits + int_digits, static_cast<std::size_t>(nd - int_digits));
      }
    } else {
      out.append("0.", 2);
      out.append(static_cast<std::size_t>(-e - 1), '0');
      out.append(digits, static_cast<std::size_t>(nd));
    }
    return;
  }
  out.push_back(digits[0]);
  if (nd > 1) {
    out.push_back('.');
    out.append(digits + 1, static_cast<std::size_t>(nd - 1));
  }
  out.push_back('e');
  out.push_back(e < 0 ? '-' : '+');
  append_int(out, e < 0 ? -e : e);
}

}  // namespace velkor::json
