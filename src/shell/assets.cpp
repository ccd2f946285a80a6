#include "shell/assets.h"

#include <brotli/decode.h>

#include <memory>
#include <stdexcept>

namespace velkor::shell {

const EmbeddedAsset* find_asset(const std::vector<EmbeddedAsset>& table, std::string_view path) noexcept {
  for (const auto& asset : table) {
    if (asset.path == path) return &asset;
  }
  return nullptr;
}

std::string decompress_asset(const EmbeddedAsset& asset) {
  if (!asset.compressed) return std::string(reinterpret_cast<const char*>(asset.data), asset.size);
  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> state(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  if (!state) throw std::runtime_error("brotli: out of memory");
  std::string out;
  std::size_t available_in = asset.size;
  const std::uint8_t* next_in = asset.data;
  char buffer[64 * 1024];
  for (;;) {
    std::size_t available_out = sizeof buffer;
    auto* next_out = reinterpret_cast<std::uint8_t*>(buffer);
    const BrotliDecoderResult result =
        BrotliDecoderDecompressStream(state.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
    out.append(buffer, sizeof buffer - available_out);
    if (result == BROTLI_DECODER_RESULT_SUCCESS) {
      if (available_in != 0) break;  // bytes after the end of the stream
      return out;
    }
    if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) continue;
    break;  // an error, or the input ended inside the stream
  }
  throw std::runtime_error("embedded asset " + std::string(asset.path) + " is not a valid Brotli stream");
}

std::string_view content_security_policy() noexcept {
  return "default-src 'self'; "
         "script-src 'self'; "
         "object-src 'none'; "
         "base-uri 'none'; "
         "style-src 'self' 'unsafe-inline'; "
         "img-src 'self' data: blob: https: http://127.0.0.1:* http://localhost:* http://[::1]:*; "
         "font-src 'self' data:; "
         "connect-src 'self' https: http://127.0.0.1:* http://localhost:* http://[::1]:*";
}

bool takes_content_security_policy(std::string_view mime) noexcept { return mime == "text/html"; }

std::optional<std::string> read_asset(const std::vector<EmbeddedAsset>& table, std::string_view path) {
  const EmbeddedAsset* asset = find_asset(table, path);
  if (asset == nullptr) return std::nullopt;
  return decompress_asset(*asset);
}

}  // namespace velkor::shell
