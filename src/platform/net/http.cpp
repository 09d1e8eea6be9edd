/*
 * Runs queued GET requests on a small pool of threads, each reusing a curl handle of its own.
 * Http::Get checks the address, queues the request and starts the threads when none run; WorkLoop
 * takes requests in order, lets HttpTransfer::Run fill in the result and then publishes it through
 * done_. One Worker holds the queue, the requests in transfer and the settings, all under its
 * mutex, which is not held during a transfer. Stop abandons or fails what is left and joins the
 * threads.
 */
#include "platform/net/http.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cctype>
#include <condition_variable>
#include <deque>
#include <thread>
#include <vector>

#include "platform/core/log.h"
#include "platform/net/address_text.h"

namespace ry {

namespace {

constexpr int kWorkers = 2;

using net_text::ReasonFrom;
using net_text::StartsWithNoCase;

struct Worker {
  std::mutex mutex;
  std::condition_variable wake;
  std::condition_variable idle;  // raised whenever a transfer ends
  std::deque<std::shared_ptr<HttpRequest>> queue;
  std::vector<std::thread> threads;
  std::vector<std::shared_ptr<HttpRequest>> inTransfer;
  bool stopping = false;
  HttpSettings settings;

  // Threads still joinable when the vector is destroyed would terminate the program, so they are
  // joined first.
  ~Worker() { Stop(); }
  void Stop();
};

Worker& TheWorker() {
  static Worker worker;
  return worker;
}

struct Transfer {
  std::string body;
  size_t cap = 0;
  bool tooLarge = false;
  const HttpRequest* request = nullptr;
  const Worker* worker = nullptr;
};

// Checks before appending, so the body never exceeds the cap, though it may fill it exactly. With
// a cap of 4194304 and 4190000 bytes held, a chunk of 4304 still fits and one of 4305 ends the
// transfer. The bytes counted are the decoded ones.
size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t n = size * count;
  if (t->body.size() + n > t->cap) {
    t->tooLarge = true;
    return 0;  // ends the transfer with a write error
  }
  t->body.append(data, n);
  return n;
}

// A non-zero return makes curl abort. Curl also calls this while no data flows, so a stalled
// transfer notices Abandon() too.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  return t->request->abandoned() ? 1 : 0;
}

}  // namespace

// Runs on a worker thread: everything it touches on the request is written before done_
// is released, and read by the main thread only after it sees done_.
class HttpTransfer {
 public:
  static void Run(CURL* curl, HttpRequest& r, const HttpSettings& s) {
    Transfer t;
    t.cap = s.maxBodyBytes;
    t.request = &r;
    char errorText[CURL_ERROR_SIZE] = {};
    const bool plain = StartsWithNoCase(r.url_, "http://");

    // Clears the previous request's options but keeps live connections for reuse.
    curl_easy_reset(curl);
    curl_easy_setopt(curl, CURLOPT_URL, r.url_.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    // Without this, curl may use signals for name lookup timeouts, which is unsafe with several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, plain ? "http" : "https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!s.caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, s.caFile.c_str());
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, s.connectTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, s.totalTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Ragyard");
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");  // whatever curl can decode
    // Refuses early when the server announces its length; OnBody catches answers that announce
    // none or grow when decoded.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(s.maxBodyBytes));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);

    CURLcode code = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    r.status_ = status;
    if (code == CURLE_OK && status >= 400) {
      // An error status fails the request; the server's own words, when short, say why.
      r.error_ = "The requested URL returned error: " + std::to_string(status) + ReasonFrom(t.body);
    } else if (code == CURLE_OK) {
      // error_ stays empty here, which is what makes failed() false.
      r.body_ = std::move(t.body);
    } else if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
      // OnBody's refusal reaches us as a plain write error, hence the flag. 4194304 bytes reads as
      // 4096 KiB.
      r.error_ = "The server's answer is larger than " + std::to_string(s.maxBodyBytes / 1024) + " KiB";
    } else {
      r.error_ = errorText[0] ? errorText : curl_easy_strerror(code);
      if (r.error_.empty()) r.error_ = "The request failed";
    }
    // The handle outlives errorText, which is on this stack frame.
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
  }

  static void Finish(HttpRequest& r) { r.done_.store(true, std::memory_order_release); }
  static void Fail(HttpRequest& r, std::string error) {
    r.error_ = std::move(error);
    Finish(r);
  }
};

namespace {

void WorkLoop(Worker* w) {
  CURL* curl = curl_easy_init();
  for (;;) {
    std::shared_ptr<HttpRequest> r;
    HttpSettings settings;
    {
      std::unique_lock lock(w->mutex);
      w->wake.wait(lock, [&] { return w->stopping || !w->queue.empty(); });
      if (w->stopping) break;
      r = std::move(w->queue.front());
      w->queue.pop_front();
      // Queue to inTransfer under one lock, so Pending() never misses the request and Stop() can
      // abandon it.
      w->inTransfer.push_back(r);
      settings = w->settings;
    }
    if (!curl) HttpTransfer::Fail(*r, "The network library could not start");
    else if (r->abandoned()) HttpTransfer::Fail(*r, "The request was abandoned");
    else {
      HttpTransfer::Run(curl, *r, settings);
      HttpTransfer::Finish(*r);
    }
    {
      // Removed only after done_ is set, so whoever sees nothing pending finds the request
      // finished.
      std::lock_guard lock(w->mutex);
      w->inTransfer.erase(std::find(w->inTransfer.begin(), w->inTransfer.end(), r));
    }
    w->idle.notify_all();
  }
  if (curl) curl_easy_cleanup(curl);
}

void Worker::Stop() {
  std::vector<std::thread> joining;
  {
    std::lock_guard lock(mutex);
    stopping = true;
    for (auto& r : inTransfer) r->Abandon();
    for (auto& r : queue) HttpTransfer::Fail(*r, "The game is closing");
    queue.clear();
    joining.swap(threads);
  }
  wake.notify_all();
  // Joined without the mutex, which the workers need to finish. Clearing `stopping` any earlier
  // could leave one asleep and the join hanging.
  for (auto& t : joining) t.join();
  std::lock_guard lock(mutex);
  stopping = false;
}

void EnsureCurl() {
  static const bool ready = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
  if (!ready) Log::Error("libcurl could not be initialised; requests will fail");
}

}  // namespace

std::shared_ptr<HttpRequest> Http::Get(const std::string& url) {
  if (!IsAllowedAddress(url)) return RefusedAddress();
  auto r = std::make_shared<HttpRequest>(url);
  // Must precede the threads, since each begins with curl_easy_init.
  EnsureCurl();
  Worker& w = TheWorker();
  {
    std::lock_guard lock(w.mutex);
    w.queue.push_back(r);
    while (static_cast<int>(w.threads.size()) < kWorkers) w.threads.emplace_back(WorkLoop, &w);
  }
  w.wake.notify_one();
  return r;
}

void Http::SetSettings(const HttpSettings& settings) {
  Worker& w = TheWorker();
  std::lock_guard lock(w.mutex);
  w.settings = settings;
}

HttpSettings Http::Settings() {
  Worker& w = TheWorker();
  std::lock_guard lock(w.mutex);
  return w.settings;
}

int Http::Pending() {
  Worker& w = TheWorker();
  std::lock_guard lock(w.mutex);
  return static_cast<int>(w.queue.size() + w.inTransfer.size());
}

void Http::WaitForPending(long timeoutMs) {
  Worker& w = TheWorker();
  std::unique_lock lock(w.mutex);
  w.idle.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return w.queue.empty() && w.inTransfer.empty(); });
}

void Http::Shutdown() { TheWorker().Stop(); }

}  // namespace ry
