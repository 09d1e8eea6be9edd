// Warns the player once per run when the device has no network connection, and tells the
// rest of the game whether network requests can be expected to work at all.
#pragma once
#include "platform/core/component.h"
#include "platform/core/object.h"

class InternetConnectionChecker : public ry::Component {
  RY_COMPONENT(InternetConnectionChecker)
 public:
  // Set once the warning has been shown; never cleared while the program runs.
  static inline bool WarningHasBeenShownDuringThisSession = false;
  // Reachable by mobile data or by a local network (not whether any server answers).
  static bool IsPotentiallyConnectedToInternet();

  ry::Ref<ry::GameObject> _warning;

  void Update() override;
};
