// Clipboard: where Ctrl+C, Ctrl+X and Ctrl+V in a text field go. In a window it is the
// system's clipboard through SDL; without one (headless runs, tests, the monkey) a
// clipboard kept in memory for the run, so copying and pasting behave the same there.
#pragma once
#include <string>

namespace ry {

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  virtual std::string Text() = 0;
  virtual void SetText(const std::string& utf8) = 0;

  // SDL's clipboard once SDL's video is up, else the in-memory one.
  static Clipboard& System();
};

class MemoryClipboard : public Clipboard {
 public:
  std::string Text() override { return text_; }
  void SetText(const std::string& utf8) override { text_ = utf8; }

 private:
  std::string text_;
};

class SdlClipboard : public Clipboard {
 public:
  std::string Text() override;
  void SetText(const std::string& utf8) override;
};

}  // namespace ry
