// Whether the device can reach a network at all (not whether a given server answers).
//
// On the desktop this is a real check, made at most once a second: a network interface
// other than loopback that is up and running and has a route (IPv4 or IPv6). Tests set
// the answer themselves.
#pragma once
#include <functional>

namespace ry {

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

class Network {
 public:
  static NetworkReachability Reachability();
  // Reachable by mobile data or by a local network.
  static bool IsReachable() { return Reachability() != NetworkReachability::NotReachable; }

  // Tests: while set, Reachability() returns what this function says. Empty restores the check.
  static void SetReachabilityForTests(std::function<NetworkReachability()> source);

  // The check itself, uncached (/proc/net/route, /proc/net/ipv6_route and the interfaces' flags).
  static NetworkReachability CheckInterfaces();
};

}  // namespace ry
