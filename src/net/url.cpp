#include "net/url.h"

#include <boost/url/parse.hpp>
#include <boost/url/url.hpp>

namespace velkor::net {

namespace {

boost::core::string_view view(std::string_view text) { return {text.data(), text.size()}; }

Url from(boost::urls::url url) {
  url.normalize();
  return Url{std::string(url.buffer()), std::string(url.encoded_host())};
}

}  // namespace

Url parse_url(std::string_view text) {
  auto parsed = boost::urls::parse_uri(view(text));
  if (!parsed) throw UrlError(parsed.error().message());
  return from(boost::urls::url(*parsed));
}

Url resolve_url(const Url& base, std::string_view reference) {
  auto base_view = boost::urls::parse_uri(view(base.text));
  if (!base_view) throw UrlError(base_view.error().message());
  auto ref = boost::urls::parse_uri_reference(view(reference));
  if (!ref) throw UrlError(ref.error().message());
  boost::urls::url resolved;
  auto result = boost::urls::resolve(*base_view, *ref, resolved);
  if (!result) throw UrlError(result.error().message());
  return from(std::move(resolved));
}

}  // namespace velkor::net
