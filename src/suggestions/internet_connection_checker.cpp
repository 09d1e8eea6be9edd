/*
 * On the first frame that finds the network unreachable, latches the shared session flag and
 * activates the warning object; later updates then return at once.
 */
#include "suggestions/internet_connection_checker.h"

#include "platform/core/game_object.h"
#include "platform/net/reachability.h"

bool InternetConnectionChecker::IsPotentiallyConnectedToInternet() { return ry::Network::IsReachable(); }

void InternetConnectionChecker::Update() {
  if (WarningHasBeenShownDuringThisSession || IsPotentiallyConnectedToInternet()) return;
  WarningHasBeenShownDuringThisSession = true;
  if (ry::GameObject* warning = _warning.get()) warning->SetActive(true);
}
