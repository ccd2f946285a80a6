#include "base/web_url.h"

#include <array>

#include "base/ascii.h"
#include "base/hex.h"

namespace velkor::base {

namespace {

using Byte = unsigned char;

// The percent-encode sets of the standard, for the bytes left after the ASCII check (0x00 to 0x7F).
constexpr bool in_c0_control_set(Byte c) noexcept { return c < 0x20 || c > 0x7E; }
constexpr bool in_fragment_set(Byte c) noexcept {
  return in_c0_control_set(c) || c == ' ' || c == '"' || c == '<' || c == '>' || c == '`';
}
constexpr bool in_query_set(Byte c) noexcept {
  return in_c0_control_set(c) || c == ' ' || c == '"' || c == '#' || c == '<' || c == '>';
}
constexpr bool in_special_query_set(Byte c) noexcept { return in_query_set(c) || c == '\''; }
constexpr bool in_path_set(Byte c) noexcept { return in_query_set(c) || c == '?' || c == '`' || c == '{' || c == '}'; }
constexpr bool in_userinfo_set(Byte c) noexcept {
  return in_path_set(c) || c == '/' || c == ':' || c == ';' || c == '=' || c == '@' || (c >= '[' && c <= '^') ||
         c == '|';
}

template <typename InSet>
void append_encoded(std::string& out, char c, InSet in_set) {
  const Byte byte = static_cast<Byte>(c);
  if (!in_set(byte)) {
    out.push_back(c);
    return;
  }
  out.push_back('%');
  out.push_back(hex_digit_upper(byte >> 4));
  out.push_back(hex_digit_upper(byte));
}

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && hex_digit_value(text[i + 1]) >= 0 &&
        hex_digit_value(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hex_digit_value(text[i + 1]) * 16 + hex_digit_value(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

/// A number too large for any part of an address: every value at or above it is refused alike.
constexpr std::uint64_t kIpv4Overflow = std::uint64_t{1} << 40;

/// The IPv4 number parser: decimal, "0x" hexadecimal or "0" octal; nullopt for failure. Large values are
/// held at kIpv4Overflow.
std::optional<std::uint64_t> ipv4_number(std::string_view text) {
  if (text.empty()) return std::nullopt;
  int radix = 10;
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    radix = 16;
    text.remove_prefix(2);
  } else if (text.size() >= 2 && text[0] == '0') {
    radix = 8;
    text.remove_prefix(1);
  }
  std::uint64_t value = 0;
  for (const char c : text) {
    const int digit = hex_digit_value(c);
    if (digit < 0 || digit >= radix) return std::nullopt;
    value = value >= kIpv4Overflow ? kIpv4Overflow : value * static_cast<std::uint64_t>(radix) + digit;
  }
  return value;
}

bool ends_in_a_number(std::string_view domain) {
  std::vector<std::string_view> parts = split(domain, '.');
  if (parts.back().empty()) {
    if (parts.size() == 1) return false;
    parts.pop_back();
  }
  const std::string_view last = parts.back();
  if (!last.empty() && last.find_first_not_of("0123456789") == std::string_view::npos) return true;
  return ipv4_number(last).has_value();
}

std::optional<std::string> parse_ipv4(std::string_view domain) {
  std::vector<std::string_view> parts = split(domain, '.');
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  if (parts.size() > 4) return std::nullopt;
  std::vector<std::uint64_t> numbers;
  for (const std::string_view part : parts) {
    const std::optional<std::uint64_t> number = ipv4_number(part);
    if (!number) return std::nullopt;
    numbers.push_back(*number);
  }
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
    if (numbers[i] > 255) return std::nullopt;
  }
  const std::uint64_t limit = std::uint64_t{1} << (8 * (5 - numbers.size()));
  if (numbers.back() >= limit) return std::nullopt;
  std::uint64_t address = numbers.back();
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) address += numbers[i] << (8 * (3 - i));
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) {
    if (!out.empty()) out.push_back('.');
    out += std::to_string((address >> shift) & 0xFF);
  }
  return out;
}

std::optional<std::string> parse_ipv6(std::string_view input) {
  std::array<std::uint16_t, 8> address{};
  std::size_t piece = 0;
  std::optional<std::size_t> compress;
  std::size_t p = 0;
  const auto at = [&](std::size_t i) -> int { return i < input.size() ? static_cast<Byte>(input[i]) : -1; };
  if (at(p) == ':') {
    if (at(p + 1) != ':') return std::nullopt;
    p += 2;
    compress = ++piece;
  }
  while (at(p) != -1) {
    if (piece == 8) return std::nullopt;
    if (at(p) == ':') {
      if (compress) return std::nullopt;
      ++p;
      compress = ++piece;
      continue;
    }
    unsigned value = 0;
    std::size_t length = 0;
    while (length < 4 && at(p) != -1 && hex_digit_value(static_cast<char>(at(p))) >= 0) {
      value = value * 16 + static_cast<unsigned>(hex_digit_value(static_cast<char>(at(p))));
      ++p;
      ++length;
    }
    if (at(p) == '.') {
      if (length == 0) return std::nullopt;
      p -= length;
      if (piece > 6) return std::nullopt;
      int numbers_seen = 0;
      while (at(p) != -1) {
        std::optional<unsigned> ipv4_piece;
        if (numbers_seen > 0) {
          if (at(p) == '.' && numbers_seen < 4) {
            ++p;
          } else {
            return std::nullopt;
          }
        }
        if (!ascii_is_digit(static_cast<char>(at(p)))) return std::nullopt;
        while (at(p) != -1 && ascii_is_digit(static_cast<char>(at(p)))) {
          const unsigned number = static_cast<unsigned>(at(p) - '0');
          if (!ipv4_piece) {
            ipv4_piece = number;
          } else if (*ipv4_piece == 0) {
            return std::nullopt;
          } else {
            ipv4_piece = *ipv4_piece * 10 + number;
          }
          if (*ipv4_piece > 255) return std::nullopt;
          ++p;
        }
        address[piece] = static_cast<std::uint16_t>(address[piece] * 0x100 + *ipv4_piece);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) ++piece;
      }
      if (numbers_seen != 4) return std::nullopt;
      break;
    }
    if (at(p) == ':') {
      ++p;
      if (at(p) == -1) return std::nullopt;
    } else if (at(p) != -1) {
      return std::nullopt;
    }
    address[piece] = static_cast<std::uint16_t>(value);
    ++piece;
  }
  if (compress) {
    std::size_t swaps = piece - *compress;
    piece = 7;
    while (piece != 0 && swaps > 0) {
      std::swap(address[piece], address[*compress + swaps - 1]);
      --piece;
      --swaps;
    }
  } else if (piece != 8) {
    return std::nullopt;
  }

  // The serialization: the first longest run of two or more zero pieces written as "::".
  std::optional<std::size_t> run_start;
  std::size_t run_length = 1;
  for (std::size_t i = 0; i < 8;) {
    if (address[i] != 0) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < 8 && address[j] == 0) ++j;
    if (j - i > run_length) {
      run_start = i;
      run_length = j - i;
    }
    i = j;
  }
  std::string out = "[";
  bool ignore_zero = false;
  for (std::size_t i = 0; i < 8; ++i) {
    if (ignore_zero && address[i] == 0) continue;
    ignore_zero = false;
    if (run_start == i) {
      out += i == 0 ? "::" : ":";
      ignore_zero = true;
      continue;
    }
    std::string digits;
    std::uint16_t value = address[i];
    do {
      digits.insert(digits.begin(), hex_digit(value));
      value = static_cast<std::uint16_t>(value >> 4);
    } while (value != 0);
    out += digits;
    if (i != 7) out.push_back(':');
  }
  out.push_back(']');
  return out;
}

constexpr bool is_forbidden_domain_code_point(Byte c) noexcept {
  switch (c) {
    case '#':
    case '%':
    case '/':
    case ':':
    case '<':
    case '>':
    case '?':
    case '@':
    case '[':
    case '\\':
    case ']':
    case '^':
    case '|':
    case 0x7F:
      return true;
    default:
      return c <= 0x20;
  }
}

/// The host parser of a special URL. Sets the outcome to Failure or Unsupported when it answers nothing.
std::optional<std::string> parse_host(std::string_view input, WebHostKind& kind, WebUrlOutcome& outcome) {
  outcome = WebUrlOutcome::Failure;
  if (input.starts_with('[')) {
    if (!input.ends_with(']')) return std::nullopt;
    kind = WebHostKind::Ipv6;
    return parse_ipv6(input.substr(1, input.size() - 2));
  }
  const std::string decoded = percent_decode(input);
  for (const char c : decoded) {
    if (static_cast<Byte>(c) >= 0x80) {
      outcome = WebUrlOutcome::Unsupported;  // the IDNA mapping of a name beyond ASCII
      return std::nullopt;
    }
  }
  // For an ASCII name with no Punycode label, domain-to-ASCII is ASCII lower-casing.
  const std::string domain = ascii_lower(decoded);
  for (const std::string_view label : split(domain, '.')) {
    if (label.starts_with("xn--")) {
      outcome = WebUrlOutcome::Unsupported;
      return std::nullopt;
    }
  }
  for (const char c : domain) {
    if (is_forbidden_domain_code_point(static_cast<Byte>(c))) return std::nullopt;
  }
  if (ends_in_a_number(domain)) {
    kind = WebHostKind::Ipv4;
    return parse_ipv4(domain);
  }
  kind = WebHostKind::Domain;
  return domain;
}

constexpr bool is_single_dot(std::string_view segment) noexcept {
  return segment == "." || ascii_iequals(segment, "%2e");
}
constexpr bool is_double_dot(std::string_view segment) noexcept {
  return segment == ".." || ascii_iequals(segment, ".%2e") || ascii_iequals(segment, "%2e.") ||
         ascii_iequals(segment, "%2e%2e");
}

constexpr bool ends_authority(char c) noexcept { return c == '/' || c == '\\' || c == '?' || c == '#'; }

}  // namespace

std::string WebUrl::pathname() const {
  std::string out;
  for (const std::string& segment : path) out.append("/").append(segment);
  return out;
}

std::string WebUrl::href() const {
  std::string out = scheme + "://";
  if (!username.empty() || !password.empty()) {
    out += username;
    if (!password.empty()) out += ":" + password;
    out += "@";
  }
  out += host;
  if (port) out += ":" + std::to_string(*port);
  out += pathname();
  if (query) out += "?" + *query;
  if (fragment) out += "#" + *fragment;
  return out;
}

WebUrlReading read_web_url(std::string_view text) {
  WebUrlReading reading;
  reading.outcome = WebUrlOutcome::Unsupported;
  for (const char c : text) {
    if (static_cast<Byte>(c) >= 0x80) return reading;
  }
  reading.outcome = WebUrlOutcome::Failure;

  // Leading and trailing C0 controls and spaces go, and every tab and line break.
  while (!text.empty() && static_cast<Byte>(text.front()) <= 0x20) text.remove_prefix(1);
  while (!text.empty() && static_cast<Byte>(text.back()) <= 0x20) text.remove_suffix(1);
  std::string input;
  input.reserve(text.size());
  for (const char c : text) {
    if (c != '\t' && c != '\n' && c != '\r') input.push_back(c);
  }

  WebUrl& url = reading.url;
  std::size_t p = 0;
  if (input.empty() || !ascii_is_alpha(input[0])) return reading;
  while (p < input.size() && (ascii_is_alnum(input[p]) || input[p] == '+' || input[p] == '-' || input[p] == '.')) {
    url.scheme.push_back(ascii_lower(input[p++]));
  }
  if (p == input.size() || input[p] != ':') return reading;  // no scheme, and no base to stand in for one
  if (url.scheme != "http" && url.scheme != "https") {
    reading.outcome = WebUrlOutcome::Unsupported;
    return reading;
  }
  ++p;
  // The special authority's slashes: any number of "/" and "\".
  while (p < input.size() && (input[p] == '/' || input[p] == '\\')) ++p;

  // The authority runs to the first "/", "\", "?" or "#"; the host starts after its last "@".
  std::size_t end = p;
  while (end < input.size() && !ends_authority(input[end])) ++end;
  const std::string_view authority = std::string_view(input).substr(p, end - p);
  std::string_view host_and_port = authority;
  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
    bool password_seen = false;
    for (const char c : authority.substr(0, at)) {
      if (c == ':' && !password_seen) {
        password_seen = true;
        continue;
      }
      append_encoded(password_seen ? url.password : url.username, c, in_userinfo_set);
    }
    host_and_port = authority.substr(at + 1);
    if (host_and_port.empty()) return reading;
  }

  // The host ends at the first ":" outside brackets; the port, all digits, runs to the authority's end.
  bool inside_brackets = false;
  std::size_t colon = std::string_view::npos;
  for (std::size_t i = 0; i < host_and_port.size(); ++i) {
    const char c = host_and_port[i];
    if (c == ':' && !inside_brackets) {
      colon = i;
      break;
    }
    if (c == '[') inside_brackets = true;
    if (c == ']') inside_brackets = false;
  }
  const std::string_view host_text = host_and_port.substr(0, colon);
  if (host_text.empty()) return reading;
  WebUrlOutcome host_outcome = WebUrlOutcome::Failure;
  std::optional<std::string> host = parse_host(host_text, url.host_kind, host_outcome);
  if (!host) {
    reading.outcome = host_outcome;
    return reading;
  }
  url.host = std::move(*host);
  if (colon != std::string_view::npos) {
    const std::string_view digits = host_and_port.substr(colon + 1);
    std::uint32_t port = 0;
    for (const char c : digits) {
      if (!ascii_is_digit(c)) return reading;
      port = port > 65535 ? port : port * 10 + static_cast<std::uint32_t>(c - '0');
    }
    if (port > 65535) return reading;
    const std::uint32_t default_port = url.scheme == "https" ? 443 : 80;
    if (!digits.empty() && port != default_port) url.port = static_cast<std::uint16_t>(port);
  }

  // The path: segments split at "/" and "\", dot segments applied as they end.
  p = end;
  if (p < input.size() && (input[p] == '/' || input[p] == '\\')) ++p;
  std::string segment;
  for (;; ++p) {
    const int c = p < input.size() ? static_cast<Byte>(input[p]) : -1;
    if (c == -1 || c == '/' || c == '\\' || c == '?' || c == '#') {
      const bool separator = c == '/' || c == '\\';
      if (is_double_dot(segment)) {
        if (!url.path.empty()) url.path.pop_back();
        if (!separator) url.path.emplace_back();
      } else if (is_single_dot(segment)) {
        if (!separator) url.path.emplace_back();
      } else {
        url.path.push_back(segment);
      }
      segment.clear();
      if (!separator) break;
      continue;
    }
    append_encoded(segment, static_cast<char>(c), in_path_set);
  }

  if (p < input.size() && input[p] == '?') {
    url.query.emplace();
    for (++p; p < input.size() && input[p] != '#'; ++p) append_encoded(*url.query, input[p], in_special_query_set);
  }
  if (p < input.size() && input[p] == '#') {
    url.fragment.emplace();
    for (++p; p < input.size(); ++p) append_encoded(*url.fragment, input[p], in_fragment_set);
  }
  reading.outcome = WebUrlOutcome::Parsed;
  return reading;
}

}  // namespace velkor::base
