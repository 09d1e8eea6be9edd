// A named seam through which a lower layer calls code that a higher layer installs (the
// grab tool marking the person it holds, a body part playing a sound). Calling a hook that
// nobody installed does nothing and returns the fallback, but says so once, naming the hook
// and what to do, instead of failing in silence.
#pragma once
#include <functional>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/core/log.h"

namespace ry {

template <class Signature> class Hook;

template <class R, class... Args> class Hook<R(Args...)> {
  // void hooks have no fallback value; a stand-in keeps one constructor for both.
  using Fallback = std::conditional_t<std::is_void_v<R>, bool, R>;

 public:
  using Function = std::function<R(Args...)>;

  explicit Hook(const char* name, Fallback fallback = Fallback{}) : name_(name), fallback_(std::move(fallback)) {}

  void Install(Function f) { f_ = std::move(f); }
  Hook& operator=(Function f) {
    Install(std::move(f));
    return *this;
  }
  void Uninstall() { f_ = nullptr; }
  bool installed() const { return static_cast<bool>(f_); }
  const char* name() const { return name_; }

  R operator()(Args... args) const {
    if (f_) return f_(std::forward<Args>(args)...);
    if (!warned_) {
      warned_ = true;
      Log::Warning(std::string(name_) +
                   " was called before it was installed, so it did nothing; install the game's hooks "
                   "(InstallGameHooks) before the scene runs.");
    }
    if constexpr (!std::is_void_v<R>) return fallback_;
  }

 private:
  const char* name_;
  Fallback fallback_;
  Function f_;
  mutable bool warned_ = false;
};

}  // namespace ry
