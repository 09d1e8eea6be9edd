// The suggestion box's side of the conversation with its server: the server's address, the
// three requests (list, submit, vote), the listing they answer with, and the memory of the
// ideas this player has voted on.
//
// The listing is text: a header, then each idea as id, title, description and score joined
// by "<br>", ideas separated by "<br><br>". Pieces that do not parse (fewer than four fields,
// an id or score that is not a whole 32-bit number) are skipped. A hostile server cannot
// flood the game: only the first kMaxListingBytes of a body are read, at most kMaxIdeas
// ideas, and a title or description is cut to kMaxFieldBytes (at a character boundary).
#pragma once
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ry {
class HttpRequest;
}

struct SuggestionData {
  int id = 0;
  std::string suggestion;   // the title
  std::string description;
  int score = 0;
  bool operator==(const SuggestionData&) const = default;
};

class SuggestionBox {
 public:
  static constexpr const char* kScript = "suggestion_box.php";
  static constexpr const char* kVoteKeyPrefix = "Has Voted For Suggestion ID ";
  static constexpr const char* kUrlVariable = "RAGYARD_SUGGESTIONS_URL";
  static constexpr size_t kMaxListingBytes = 4 * 1024 * 1024;
  static constexpr size_t kMaxFieldBytes = 4096;
  static constexpr size_t kMaxIdeas = 2000;
  // What the server takes, in characters (the form's fields stop there too).
  static constexpr int kMaxTitleCharacters = 100;
  static constexpr int kMaxDescriptionCharacters = 500;

  // --- the server's address
  // The base address ("https://host/path/", a slash is added when missing); "" = none set.
  // Returns false (and keeps no address) for anything but https://, or http:// to this machine.
  static bool SetBaseUrl(const std::string& base, std::string* whyNot = nullptr);
  static const std::string& BaseUrl();
  static bool HasServer() { return !BaseUrl().empty(); }
  // The --suggestions-url flag wins over the RAGYARD_SUGGESTIONS_URL variable.
  static bool ConfigureFrom(const std::optional<std::string>& flag, std::string* whyNot = nullptr);

  // --- requests
  static std::string ListUrl();
  static std::string SubmitUrl(const std::string& title, const std::string& description);
  static std::string VoteUrl(int id, int vote);
  // UTF-8 bytes: RFC 3986's unreserved characters stay, every other byte becomes %XX.
  static std::string PercentEncode(std::string_view text);

  // Sends a GET (a request that fails at once when no server is set). In development builds
  // LogResult writes the body of a successful response ("PHP Result:", a line break, the
  // body) or the error text of a failed one to the debug log.
  static std::shared_ptr<ry::HttpRequest> Send(const std::string& url);
  static void LogResult(const ry::HttpRequest& request);
  // What a player reads where no server address is set (running one is in the README).
  static constexpr const char* kNoServerText =
      "This copy of the game has no suggestion box set up, so there are no ideas to read, vote on "
      "or send here.";

  // --- the listing
  static std::vector<SuggestionData> ParseListing(std::string_view body);

  // --- vote memory (the preference store)
  static std::string VoteKey(int id);
  static bool HasVotedFor(int id);
  static void RememberVote(int id);
};
