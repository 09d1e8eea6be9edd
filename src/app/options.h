// Command-line options of the ragyard executable.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace app {

struct Options {
  bool help = false;
  bool headless = false;
  bool touch = false;
  int width = 1280, height = 720;
  bool fullscreen = false;
  std::optional<long> frames;  // run this many frames, then exit
  std::string screenshot;      // write the last frame here (needs a window)
  std::string script;          // scripted input, JSON lines
  std::string dump;            // scene state at the end, JSON
  std::string recordAudio;     // the mixer's output, stereo WAV
  std::string dataDir;         // preference store folder (default: the user's data folder)
  std::optional<unsigned> seed;
  std::optional<unsigned> monkey;  // play by itself, as a restless player would, with this seed
  std::string monkeyScript;        // write the monkey's input here as a --script file
  std::vector<std::string> monkeySpare;  // words of control names the monkey never presses
  std::string recordScript;        // record the session's input here as a --script file
  std::string load;                // a saved sandbox to start with
  std::optional<std::string> suggestionsUrl;  // the suggestion box server (else $RAGYARD_SUGGESTIONS_URL)
  std::string suggestionsCa;                  // extra certificate authorities for it (a PEM file)
};

// Parses argv; on a bad argument returns false with a message in `error`.
// Every flag it takes is a row of the table in flags.h.
bool ParseOptions(int argc, char** argv, Options& out, std::string& error);

}  // namespace app
