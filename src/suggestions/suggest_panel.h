// The suggestion box panel: the server's ideas as a paged, searchable list of rows, best
// score first, each with an up and a down vote; a form for a new idea; an error panel that
// shows what went wrong with a request.
//
// A list build (Rebuild) runs as a sequence: the list is hidden and the loading message
// shown while the request is out. A build started while an older one still waits (a page
// button pressed during loading, a submission completing) abandons the older one: only the
// newest build ever touches the list. Hiding the panel stops every build, submission and
// vote of the panel and its rows; their results are never applied.
//
// Without a server address (--suggestions-url, RAGYARD_SUGGESTIONS_URL) nothing is sent
// anywhere: the panel shows _noServerMessage instead of the list.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/sequence.h"

namespace ry {
class Button;
class InputField;
class Label;
class ScrollRect;
class HttpRequest;
}  // namespace ry
class Suggestion;

class SuggestPanel : public ry::Component {
  RY_COMPONENT(SuggestPanel)
 public:
  static inline bool IsOpen = false;

  // --- scene data
  ry::Ref<ry::GameObject> _loadingMessage;
  ry::Ref<ry::GameObject> _noServerMessage;
  ry::Ref<ry::Button> _buttonTemplate;  // the first child of its parent; page buttons go beside it
  int _suggestionsPerPage = 25;
  int _currentPage = 0;
  ry::Ref<ry::InputField> _searchInput;
  ry::Ref<ry::GameObject> _suggestionsGroup;
  ry::Ref<ry::GameObject> _suggestionTemplate;  // carries a Suggestion
  ry::Ref<ry::ScrollRect> _scrollRect;
  ry::Ref<ry::GameObject> _suggestionPanel;  // the form for a new idea
  ry::Ref<ry::InputField> _playerSuggestion, _playerDescription;
  ry::Ref<ry::Button> _sendButton;
  ry::Ref<ry::GameObject> _errorPanel;
  ry::Ref<ry::Label> _errorPanelText;

  // --- for the panel's buttons and fields
  void OpenSuggestionPanel();
  void CloseSuggestionPanel();
  void CheckIfInputFieldsAreEmptyAndDisableOrEnableSendButton();
  void Suggest();
  void Search();
  void ShowErrorPanel(const std::string& errorText);
  void CloseErrorPanel();
  void Rebuild();

  // --- what the last build made (display order)
  const std::vector<ry::Ref<Suggestion>>& suggestions() const { return _suggestions; }
  const std::vector<ry::Ref<ry::Button>>& pagesButtons() const { return _pagesButtons; }
  bool isLoading() const;

  void OnEnable() override;
  void OnDisable() override;

  // Lower case of UTF-8 text for the search: Latin (with its accented letters), Greek and
  // Cyrillic capitals become small letters; everything else stays as it is.
  static std::string ToLower(const std::string& text);

 private:
  ry::Sequence BuildSequence(int generation);
  ry::Sequence SubmitSequence(std::string title, std::string description);
  void ClearList();
  void ShowPageButtons(int pages);

  std::vector<ry::Ref<ry::Button>> _pagesButtons;
  std::vector<ry::Ref<Suggestion>> _suggestions;
  int buildGeneration_ = 0;
  std::shared_ptr<ry::HttpRequest> listRequest_, submitRequest_;
};
