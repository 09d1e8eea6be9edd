// The delete panel's flag that other tools read: an area is being dragged out for deletion.
#pragma once

class DeletePanel {
 public:
  static inline bool IsUsingSelector = false;
};
