// HTTP GET requests in the browser: the browser's own fetch (through Emscripten's fetch
// API), so certificates, proxies and the page's origin rules are the browser's. The answer
// arrives on the main thread between frames, like the desktop's worker results. The same
// addresses are allowed as on the desktop, the same timeouts and body cap apply, and a
// failure reads the same way to the player.
#include <emscripten/fetch.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/core/log.h"
#include "platform/net/address_text.h"
#include "platform/net/http.h"

namespace ry {

namespace {

HttpSettings settings;
// Requests in transfer, kept alive until the browser answers.
std::vector<std::shared_ptr<HttpRequest>>& InTransfer() {
  static std::vector<std::shared_ptr<HttpRequest>> requests;
  return requests;
}

}  // namespace

class HttpTransfer {
 public:
  static void Finish(HttpRequest& r) { r.done_.store(true, std::memory_order_release); }

  static void Start(const std::shared_ptr<HttpRequest>& r) {
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = static_cast<unsigned long>(settings.totalTimeoutMs);
    attr.userData = r.get();
    attr.onsuccess = Answered;
    attr.onerror = Answered;
    InTransfer().push_back(r);
    if (!emscripten_fetch(&attr, r->url_.c_str())) Done(*r, "The browser refused the request");
  }

 private:
  static void Answered(emscripten_fetch_t* fetch) {
    auto* r = static_cast<HttpRequest*>(fetch->userData);
    const long status = fetch->status;
    std::string body(fetch->data ? fetch->data : "", fetch->data ? static_cast<size_t>(fetch->numBytes) : 0);
    emscripten_fetch_close(fetch);
    r->status_ = status;
    if (status == 0) {
      // The browser says no more than this: no connection, or the server does not let this
      // page's origin read its answers (CORS).
      Done(*r, "Could not reach the server (no connection, or it does not answer this page)");
    } else if (status >= 400) {
      Done(*r, "The requested URL returned error: " + std::to_string(status) + net_text::ReasonFrom(body));
    } else if (body.size() > settings.maxBodyBytes) {
      Done(*r, "The server's answer is larger than " + std::to_string(settings.maxBodyBytes / 1024) + " KiB");
    } else {
      r->body_ = std::move(body);
      Done(*r, "");
    }
  }

  // Ends the transfer of `r` (with `error` unless empty) and lets go of it.
  static void Done(HttpRequest& r, std::string error) {
    if (!error.empty()) r.error_ = std::move(error);
    auto& all = InTransfer();
    auto it = std::find_if(all.begin(), all.end(), [&](const auto& p) { return p.get() == &r; });
    std::shared_ptr<HttpRequest> keep = it != all.end() ? *it : nullptr;
    if (it != all.end()) all.erase(it);
    Finish(r);
  }
};

std::shared_ptr<HttpRequest> Http::Get(const std::string& url) {
  if (!IsAllowedAddress(url)) return RefusedAddress();
  auto r = std::make_shared<HttpRequest>(url);
  HttpTransfer::Start(r);
  return r;
}

void Http::SetSettings(const HttpSettings& s) { settings = s; }
HttpSettings Http::Settings() { return settings; }
int Http::Pending() { return static_cast<int>(InTransfer().size()); }
// The page cannot block: answers arrive between frames, whatever the run's clock.
void Http::WaitForPending(long) {}
void Http::Shutdown() {
  for (auto& r : InTransfer()) r->Abandon();
}

}  // namespace ry
