#include "net/download_url.h"

#include <curl/curl.h>

#include <memory>
#include <string>

#include "base/ascii.h"

namespace velkor::net {

namespace {

std::string allowed_list() {
  std::string joined;
  for (std::string_view host : kDownloadHosts) {
    if (!joined.empty()) joined += ", ";
    joined += host;
  }
  return joined;
}

[[noreturn]] void refuse(std::string_view host) {
  throw base::Failure("Host de download não permitido: " + std::string(host) + ". Hosts permitidos: " + allowed_list());
}

/// The host that libcurl, which makes the request, reads from the same text; empty when it reads none (a
/// file URL, which the client refuses anyway).
std::string transport_host(const std::string& text) {
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> handle(curl_url(), curl_url_cleanup);
  if (!handle || curl_url_set(handle.get(), CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
    return {};
  }
  char* host = nullptr;
  if (curl_url_get(handle.get(), CURLUPART_HOST, &host, 0) != CURLUE_OK || host == nullptr) return {};
  std::string out = base::ascii_lower(host);
  curl_free(host);
  return out;
}

}  // namespace

Url check_download_url(std::string_view url) {
  Url parsed;
  try {
    parsed = parse_url(url);
  } catch (const UrlError& error) {
    throw base::Failure(std::string("URL inválida: ") + error.what());
  }
  bool listed = false;
  for (std::string_view host : kDownloadHosts) listed = listed || base::ascii_iequals(parsed.host, host);
  if (!listed) refuse(parsed.host);
  // The request is made by another parser: it must read the same host from the same text, or the check
  // would have judged an address other than the one requested.
  const std::string transport = transport_host(parsed.text);
  if (!transport.empty() && transport != base::ascii_lower(parsed.host)) refuse(parsed.host);
  return parsed;
}

}  // namespace velkor::net
