/*
 * Turns the command line into an Options value in two stages. A loop takes each argument in turn,
 * checks it against the flag table, converts any value that follows and stores it. Checks on
 * combinations of flags run only after the loop, so the order in which flags are typed does not
 * matter to them. The first problem ends parsing with a message in `error`.
 */
#include "app/options.h"

#include "app/flags.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <limits>
#include <string_view>

namespace app {

namespace {
// A whole decimal number that fits a long; anything else (blank, trailing text, too big
// to hold) is refused rather than saturated.
bool ToLong(const char* s, long& out) {
  if (!s || !*s) return false;
  char* end = nullptr;
  // strtol sets errno on overflow but never clears it, so a leftover value would make a good
  // number look bad.
  errno = 0;
  out = std::strtol(s, &end, 10);
  // For "12x", `end` stops at the x and the text is refused. `out` has been written even then, so
  // callers pass a scratch variable and use it only on success.
  return errno == 0 && end && *end == '\0';
}

// A random seed: 0 to 4294967295, never wrapped.
bool ToSeed(const char* s, unsigned& out) {
  long n = 0;
  if (!ToLong(s, n) || n < 0 || n > static_cast<long>(std::numeric_limits<unsigned>::max())) return false;
  out = static_cast<unsigned>(n);
  return true;
}
}  // namespace

// Fields are written as flags are met, so after a failure `o` may be partly filled. A repeated
// flag overwrites its earlier value, except --monkey-spare, which adds to the list.
bool ParseOptions(int argc, char** argv, Options& o, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    // Advances the loop's own `i`, so the value is not read again as a flag. The next word is
    // taken whatever it looks like: "-5" reaches the number checks. `a` still names the flag
    // afterwards.
    auto value = [&](const char* what) -> const char* {
      if (i + 1 >= argc) {
        error = std::string(a) + " needs " + what;
        return nullptr;
      }
      return argv[++i];
    };
    long n = 0;
    // Only what the table of flags describes is taken, so --help and the manual list them all.
    if (!FindFlag(a)) {
      error = "unknown option " + std::string(a) + " (see --help)";
      return false;
    }
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--touch") {
      o.touch = true;
    } else if (a == "--fullscreen") {
      o.fullscreen = true;
    } else if (a == "--windowed") {
      const char* w = value("a width and a height");
      if (!w) return false;
      const char* h = value("a width and a height");
      long lw = 0, lh = 0;
      // Testing `h` first keeps a null out of ToLong; this message then replaces the one from
      // `value`.
      if (!h || !ToLong(w, lw) || !ToLong(h, lh) || lw < 64 || lh < 64 || lw > 16384 || lh > 16384) {
        error = "--windowed needs a width and a height between 64 and 16384";
        return false;
      }
      o.width = static_cast<int>(lw);
      o.height = static_cast<int>(lh);
    } else if (a == "--frames") {
      const char* v = value("a number of frames");
      if (!v || !ToLong(v, n) || n < 0) {
        error = "--frames needs a number of frames (0 or more)";
        return false;
      }
      o.frames = n;
    } else if (a == "--seed" || a == "--monkey") {
      const char* v = value("a number");
      unsigned seed = 0;
      if (!v || !ToSeed(v, seed)) {
        error = std::string(a) + " needs a number from 0 to 4294967295";
        return false;
      }
      (a == "--seed" ? o.seed : o.monkey) = seed;
    } else if (a == "--suggestions-url") {
      const char* v = value("a web address");
      if (!v) return false;
      o.suggestionsUrl = v;
    } else if (a == "--monkey-spare") {
      const char* v = value("comma-separated words");
      if (!v) return false;
      std::string words = v;
      for (size_t start = 0; start <= words.size();) {
        // Without a further comma, find gives npos and min turns it into the size, so the next
        // `start` passes the end and the loop stops. "a,,b" gives "a" and "b": the empty middle
        // piece has end == start.
        size_t end = std::min(words.find(',', start), words.size());
        if (end > start) o.monkeySpare.push_back(words.substr(start, end - start));
        start = end + 1;
      }
      if (o.monkeySpare.empty()) {
        error = "--monkey-spare needs at least one word";
        return false;
      }
    } else if (a == "--screenshot" || a == "--script" || a == "--dump" || a == "--data-dir" ||
               a == "--monkey-script" || a == "--record-script" || a == "--record-audio" ||
               a == "--suggestions-ca" || a == "--load") {
      const char* v = value("a path");
      if (!v) return false;
      // An empty string in these fields means "not given" to the checks after the loop.
      if (!*v) {
        error = std::string(a) + " needs a path, not an empty text";
        return false;
      }
      // The last arm catches whatever is unmatched, so a path flag added only to the condition
      // above would land in recordScript.
      std::string& target = a == "--screenshot"      ? o.screenshot
                            : a == "--script"        ? o.script
                            : a == "--dump"          ? o.dump
                            : a == "--data-dir"      ? o.dataDir
                            : a == "--monkey-script" ? o.monkeyScript
                            : a == "--record-audio"  ? o.recordAudio
                            : a == "--suggestions-ca" ? o.suggestionsCa
                            : a == "--load"          ? o.load
                                                     : o.recordScript;
      target = v;
    } else {
      error = std::string(a) + " is described but not taken: a fault of this build";
      return false;
    }
  }
  if (o.headless && !o.screenshot.empty()) {
    error = "--screenshot needs a window; leave out --headless";
    return false;
  }
  if (o.monkey && !o.script.empty()) {
    error = "--monkey plays by itself; leave out --script";
    return false;
  }
  if (!o.monkeySpare.empty() && !o.monkey) {
    error = "--monkey-spare needs --monkey SEED";
    return false;
  }
  if (!o.monkeyScript.empty() && !o.monkey) {
    error = "--monkey-script needs --monkey SEED";
    return false;
  }
  if (!o.monkeyScript.empty() && !o.recordScript.empty()) {
    error = "--monkey-script already records the input; leave out --record-script";
    return false;
  }
  // `!o.frames` asks whether a count was given, not whether it is zero: --frames 0 passes, just as
  // --monkey 0 counts as a seed.
  if (o.headless && o.monkey && !o.frames) {
    error = "--headless --monkey needs --frames N";
    return false;
  }
  return true;
}

}  // namespace app
