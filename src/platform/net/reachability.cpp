#include "platform/net/reachability.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#else
#include <ifaddrs.h>
#include <net/if.h>
#endif

#include <chrono>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace ry {

namespace {

std::function<NetworkReachability()>& TestSource() {
  static std::function<NetworkReachability()> source;
  return source;
}

#if !defined(__EMSCRIPTEN__)
// Interfaces named in a routing table (/proc/net/route: the interface is the first column;
// /proc/net/ipv6_route: the last).
void AddRoutedInterfaces(std::set<std::string>& out, const char* path, bool lastColumn) {
  std::ifstream in(path);
  std::string line;
  bool header = !lastColumn;  // the IPv4 table starts with a header line
  while (std::getline(in, line)) {
    if (header) {
      header = false;
      continue;
    }
    std::istringstream cols(line);
    std::string col, name;
    while (cols >> col) {
      if (name.empty() || lastColumn) name = col;
      if (!lastColumn) break;
    }
    if (!name.empty()) out.insert(name);
  }
}
#endif

}  // namespace

NetworkReachability Network::CheckInterfaces() {
#if defined(__EMSCRIPTEN__)
  // In the browser: its own online state (navigator.onLine), which follows the device's.
  const bool online = EM_ASM_INT({ return (typeof navigator === "undefined" || navigator.onLine) ? 1 : 0; });
  return online ? NetworkReachability::ReachableViaLocalAreaNetwork : NetworkReachability::NotReachable;
#else
  std::set<std::string> routed;
  AddRoutedInterfaces(routed, "/proc/net/route", false);
  AddRoutedInterfaces(routed, "/proc/net/ipv6_route", true);
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return NetworkReachability::NotReachable;
  bool found = false;
  for (ifaddrs* a = list; a && !found; a = a->ifa_next) {
    const unsigned flags = a->ifa_flags;
    if (!a->ifa_name || (flags & IFF_LOOPBACK) || !(flags & IFF_UP) || !(flags & IFF_RUNNING)) continue;
    found = routed.count(a->ifa_name) > 0;
  }
  freeifaddrs(list);
  // A desktop has no carrier data network of its own: any working interface is a local one.
  return found ? NetworkReachability::ReachableViaLocalAreaNetwork : NetworkReachability::NotReachable;
#endif
}

NetworkReachability Network::Reachability() {
  if (auto& source = TestSource()) return source();
  using Clock = std::chrono::steady_clock;
  static Clock::time_point checkedAt{};
  static NetworkReachability last = NetworkReachability::NotReachable;
  static bool checked = false;
  Clock::time_point now = Clock::now();
  if (!checked || now - checkedAt >= std::chrono::seconds(1)) {
    last = CheckInterfaces();
    checkedAt = now;
    checked = true;
  }
  return last;
}

void Network::SetReachabilityForTests(std::function<NetworkReachability()> source) { TestSource() = std::move(source); }

}  // namespace ry
