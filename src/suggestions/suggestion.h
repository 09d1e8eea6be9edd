// One row of the suggestion box: an idea's title, description and score with its two vote
// buttons. A vote shows at once (the score label moves by one, both buttons go grey); the
// vote memory is written only once the server has accepted the vote.
#pragma once
#include <memory>
#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/sequence.h"

namespace ry {
class Button;
class HttpRequest;
class Label;
}  // namespace ry
class SuggestPanel;

class Suggestion : public ry::Component {
  RY_COMPONENT(Suggestion)
 public:
  int ID = 0;
  int Score = 0;  // as the listing delivered it; a vote does not change it

  // --- scene data
  ry::Ref<ry::Label> _title, _description, _score;
  ry::Ref<ry::Button> _upvoteButton, _downvoteButton;
  ry::Ref<SuggestPanel> _suggestPanel;
  // The width the title and description wrap at (reference pixels). The row grows to hold
  // them: its height, and the labels' placement from its top-left corner.
  float _textWidth = kTextWidth;
  static constexpr float kTextWidth = 1080, kTitleSize = 32, kDescriptionSize = 26;

  void SetData(int id, const std::string& suggestion, const std::string& description, int score);
  void Upvote();
  void Downvote();

  const std::string& title() const;
  const std::string& description() const;
  bool canVote() const;

  void Awake() override;
  void OnDisable() override;

  // How tall a row must be (reference pixels) for its title and description to wrap inside.
  static float RowHeightFor(const std::string& title, const std::string& description, float width);

 private:
  void Vote(int vote);
  void FitToText();
  ry::Sequence VoteSequence(int vote);
  std::shared_ptr<ry::HttpRequest> voteRequest_;
};
