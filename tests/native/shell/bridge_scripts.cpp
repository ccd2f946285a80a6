// Not a test itself: prints the scripts the shell injects into the page, as one JSON object, for the test of
// WebView2's relay in a real browser engine (webview2_relay.test.mjs).

#include <cstdio>
#include <string>

#include "records/json.h"
#include "shell/bridge_script.h"

int main() {
  using namespace velkor;
  const json::Value scripts(json::Object{
      {"page", json::Value(shell::page_bridge_script("0.6.4", "C:\\Users\\ana\\AppData\\Local\\VelkorAI", true, true))},
      {"webview2", json::Value(shell::webview2_relay_script())},
  });
  const std::string text = json::to_compact(scripts);
  std::fwrite(text.data(), 1, text.size(), stdout);
  return 0;
}
