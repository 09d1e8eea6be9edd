// The build tool's flag that other tools read: a plank is being drawn.
#pragma once

class BuildPanel {
 public:
  static inline bool IsBuilding = false;
};
