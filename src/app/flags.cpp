/*
 * Keeps the table of command-line flags and renders it as plain text for the terminal, roff for
 * the manual page and Markdown for the README. The three renderers walk the same rows in table
 * order, so moving a row moves it in each text. GeneratedParts pairs a document and its two marker
 * lines with the renderer that fills the space between them, and WithGeneratedPart does the splice
 * on strings alone, leaving file reading and writing to its caller. The table, the usage text and
 * the parts list are function-local statics, built on first use and handed out by reference.
 */
#include "app/flags.h"

#include <sstream>

namespace app {

const std::vector<Flag>& Flags() {
  // Fields are in the order name, args, help, meaning. A flag that takes nothing needs "" for
  // args, never null, because the renderers dereference the pointer to test for it.
  static const std::vector<Flag> flags = {
      {"--help", "",
       "show this text",
       "list the flags"},
      {"--windowed", "W H",
       "window (and headless screen) size in pixels, default 1280 720",
       "window size in pixels (default 1280 720); also the screen size of headless runs, so screen pixels mean the same with and without a window"},
      {"--fullscreen", "",
       "start fullscreen (F11 toggles)",
       "start fullscreen (F11 toggles)"},
      {"--touch", "",
       "use the touch-screen input path (fingers) instead of the mouse",
       "drive the game with fingers (the phone input path) instead of the mouse"},
      {"--headless", "",
       "no window, audio or GPU; fixed frame time of 1/60 s",
       "no window, sound card or GPU (sound is still mixed, on the game's clock); a fixed frame time of 1/60 s"},
      {"--frames", "N",
       "run N frames, then exit",
       "run N frames, then exit"},
      {"--screenshot", "FILE.png",
       "write the last rendered frame (needs a window)",
       "write the last frame rendered (needs a window; works under `xvfb-run`)"},
      {"--script", "FILE",
       "scripted input, JSON lines (see the README)",
       "scripted input, JSON lines (see Automation in the README)"},
      {"--dump", "FILE",
       "write the scene's state as JSON at exit",
       "write the scene's state as JSON at exit (see Automation in the README)"},
      {"--record-audio", "FILE.wav",
       "also write what the game sounds like (stereo WAV), headless too",
       "also write what the run sounds like: the mixer's output, stereo 16-bit at 44100 Hz (the device's rate), in any run; headless runs mix on the game's clock, so the same run records the same samples. A file that cannot be created ends the run with exit code 1"},
      {"--data-dir", "DIR",
       "keep preferences in DIR instead of the user's data folder",
       "keep the preferences (`DIR/prefs.json`), the saves and the usage log in DIR instead of the user's data folder"},
      {"--seed", "N",
       "seed the random numbers (0 to 4294967295)",
       "seed the random numbers, 0 to 4294967295 (headless runs are deterministic with the default seed)"},
      {"--monkey", "SEED",
       "play by itself as a restless player would (needs --frames when headless)",
       "the game plays by itself as a restless player would (see The monkey in the README); prints its seed, and on a fault the frame; headless it needs `--frames N`; without `--data-dir` it keeps its preferences, usage log and saves in a throwaway folder that goes with the run, never in the player's"},
      {"--monkey-script", "FILE",
       "write the monkey's input as a --script file that replays the run",
       "with `--monkey`: writes the monkey's input as a `--script` file that replays the run exactly"},
      {"--monkey-spare", "WORDS",
       "never press a control whose name holds one of these comma-separated words",
       "with `--monkey`: never presses a control whose name holds one of these comma-separated words (`scripts/soak` spares `Automatically`, so the cleanup switches stay on)"},
      {"--record-script", "FILE",
       "record this session's input and frame times as a --script file",
       "records this session's input (mouse, touch, keys, wheel, typed text) and each frame's time step as a `--script` file whose replay ends in the same scene; its first lines give the command that replays it; send it with a bug report"},
      {"--load", "FILE",
       "start with the sandbox saved in FILE (a slot's file or any save)",
       "start with the sandbox saved in FILE (a slot's `slot-N.json` or any save file) in place of the first scene's things; a file that is refused ends the run with exit code 2 and says why, before anything is played"},
      {"--suggestions-url", "URL",
       "the suggestion box server, https://HOST/ (or http:// on this machine);\ndefault $RAGYARD_SUGGESTIONS_URL, else none (nothing is sent)",
       "the suggestion box server: `https://HOST[:PORT]/PATH/` (a slash is added), or `http://` to 127.0.0.1, localhost or [::1] only; without it `RAGYARD_SUGGESTIONS_URL`, else none: nothing is sent anywhere and the panel says that no suggestion box is set up (The suggestion box in the README says how to run one). Any other address ends the run with exit code 2"},
      {"--suggestions-ca", "FILE",
       "also trust the certificate authorities in FILE (PEM) for that server",
       "also trust the certificate authorities in FILE (PEM) for that server (the local server's throwaway certificate, tests); certificate and host checks are never switched off"},
  };
  return flags;
}

// Matches the whole name exactly, with no prefixes and no "--flag=value" form. The pointer leads
// into the static table, so it stays valid and must not be freed.
const Flag* FindFlag(std::string_view name) {
  if (name == "-h") name = "--help";
  for (const Flag& f : Flags())
    if (name == f.name) return &f;
  return nullptr;
}

const std::string& UsageText() {
  static const std::string text = [] {
    constexpr size_t kColumn = 25;  // where the help text starts
    std::string out = "Usage: ragyard [options]\n";
    for (const Flag& f : Flags()) {
      std::string head = "  " + std::string(f.name) + (*f.args ? " " + std::string(f.args) : "");
      // Pads the head to column 25, or adds a single space when it is too long. "  --windowed W H"
      // is 16 characters and gets 9 spaces; "  --record-audio FILE.wav" is 25, so its help starts
      // one column late instead of running into the name.
      head += head.size() + 1 < kColumn ? std::string(kColumn - head.size(), ' ') : " ";
      std::istringstream help(f.help);
      std::string line;
      bool first = true;
      // Only the first line carries the flag; later ones are indented by 25 spaces. A row with an
      // empty help would yield no line here and so be absent from the usage text.
      while (std::getline(help, line)) {
        out += (first ? head : std::string(kColumn, ' ')) + line + "\n";
        first = false;
      }
    }
    return out;
  }();
  return text;
}

namespace {
// roff: a backslash and a minus (so that "--" copies as hyphens) are escaped; a `code` span
// is set in bold.
std::string ToRoff(std::string_view text) {
  std::string out;
  bool code = false;
  for (char c : text) {
    if (c == '`') {
      // The assignment flips the state and picks the font at once: the first backtick opens bold,
      // the next returns to roman. The state starts afresh on each call, so backticks must pair up
      // within one string.
      out += (code = !code) ? "\\fB" : "\\fR";
    } else if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      out += "\\-";
    } else {
      out += c;
    }
  }
  return out;
}

// Makes a table phrase a full sentence: "run N frames, then exit" becomes "Run N frames, then
// exit." Only a leading a to z is raised, so a text that opens with a backtick keeps its first
// word as it is.
std::string Sentence(std::string_view meaning) {
  std::string s(meaning);
  if (!s.empty() && s[0] >= 'a' && s[0] <= 'z') s[0] = static_cast<char>(s[0] - 'a' + 'A');
  if (!s.empty() && s.back() != '.') s += '.';
  return s;
}
}  // namespace

std::string ManPageOptions() {
  std::string out;
  for (const Flag& f : Flags()) {
    out += ".TP\n";
    // .BI alternates bold and italic between its arguments. The quotes keep the leading space and
    // several words together as one italic argument, as in " W H". The args go in unescaped, so
    // they must hold no quote or backslash.
    if (*f.args) out += ".BI " + ToRoff(f.name) + " \" " + std::string(f.args) + "\"\n";
    else out += ".B " + ToRoff(f.name) + "\n";
    // Sentence runs first, while the text is still plain; after ToRoff the first character could
    // belong to an escape.
    out += ToRoff(Sentence(f.meaning)) + "\n";
  }
  return out;
}

std::string ReadmeFlagTable() {
  std::string out = "| flag | meaning |\n|---|---|\n";
  // The meaning is copied as it stands, so a '|' or a line break in it would split the table row.
  for (const Flag& f : Flags())
    out += "| `" + std::string(f.name) + (*f.args ? " " + std::string(f.args) : "") + "` | " + f.meaning + " |\n";
  return out;
}

const std::vector<GeneratedPart>& GeneratedParts() {
  // The markers must match the document's text character for character: changing one here means
  // changing it there too, or the splice returns none. Each is a comment in its own format, so
  // readers of the rendered page don't see it.
  static const std::vector<GeneratedPart> parts = {
      {"README.md", "<!-- The flags below are written from src/app/flags.cpp by ry_flag_docs: change them there. -->",
       "<!-- End of the flags. -->", ReadmeFlagTable},
      {"packaging/ragyard.6", ".\\\" The options below are written from src/app/flags.cpp by ry_flag_docs: change them there.",
       ".\\\" End of the options.", ManPageOptions},
  };
  return parts;
}

std::optional<std::string> WithGeneratedPart(const std::string& text, const GeneratedPart& part,
                                             const std::string& generated) {
  const std::string begin = std::string(part.begin) + "\n", end = "\n" + std::string(part.end);
  const size_t from = text.find(begin);
  if (from == std::string::npos) return std::nullopt;
  const size_t body = from + begin.size();
  // The search starts on the newline that ends the begin marker, so an empty part, with the end
  // marker on the very next line, is still found.
  const size_t to = text.find(end, body == 0 ? 0 : body - 1);
  if (to == std::string::npos) return std::nullopt;
  // Both markers are kept, and so is everything outside them. The newline before the end marker
  // goes with the old lines, so `generated` must end in one of its own. With markers B and E,
  // "B\nold\nE" has body 2 and to 5; "new\n" gives "B\nnew\nE".
  return text.substr(0, body) + generated + text.substr(to + 1);
}

}  // namespace app
