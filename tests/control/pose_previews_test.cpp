// The pose strip: one live preview per pose clip, sorted by name, each a copy of the pose
// skeleton far from the scene filmed by its own camera; pressing one plays the pose and
// lights it; selecting another person replaces the strip and nothing piles up.
#include <algorithm>
#include <cmath>

#include "control/control_fixture.h"
#include "platform/render/renderer.h"
#include "platform/render/render_texture.h"
#include "platform/render/sprite.h"
#include "platform/render/sprite_renderer.h"

using namespace ry;
using ry::testing::ControlTest;

namespace {

struct PosePreviewsTest : ControlTest {
  // The copy is found through its Animator, and a preview without one gives null, so callers that
  // cannot be sure assert on the result before using it.
  static GameObject* Clone(GameObject* preview) {
    Animator* a = preview->GetComponentInChildren<Animator>(true);
    return a ? a->gameObject() : nullptr;
  }
  // Matches on the object's name as well as the component, so a camera on an object with any other
  // name is passed over.
  static OrthoCamera* CameraOf(GameObject* preview) {
    for (OrthoCamera* c : preview->GetComponentsInChildren<OrthoCamera>(true))
      if (c->gameObject()->name() == "Camera") return c;
    return nullptr;
  }
  // The names of the lit previews, the template's ("Empty") included.
  std::vector<std::string> Lit() {
    std::vector<std::string> out;
    for (Button* b : panel->_previewsGroup.get()->GetComponentsInChildren<Button>()) {
      // The button sits one level below the preview's root, and the root carries the clip's name,
      // so the name is read from the button's parent.
      GameObject* root = b->transform()->parent()->gameObject();
      if (root->GetComponentInChildren<UiImage>()->color.a > 0.5f) out.push_back(root->name());
    }
    return out;
  }
};

TEST_F(PosePreviewsTest, OnePreviewPerClipSortedByNameEachACopyOfTheSkeletonFilmedFarFromTheScene) {
  Human* h = Standing(0);
  Select(h);
  std::vector<std::string> clips;
  for (const AnimationClip* c : h->animator()->clips()) clips.push_back(c->name());
  ASSERT_GE(clips.size(), 3u);
  // Without this the sorted order checked below could simply be the order in which the person
  // lists its clips.
  ASSERT_FALSE(std::is_sorted(clips.begin(), clips.end())) << "the person's clips are not listed by name";
  std::sort(clips.begin(), clips.end());

  const std::vector<Ref<GameObject>>& strip = panel->generatedPreviews();
  // Fatal on a mismatch, because the loop uses one index for both lists.
  ASSERT_EQ(strip.size(), clips.size());
  for (size_t i = 0; i < strip.size(); ++i) {
    GameObject* preview = strip[i].get();
    SCOPED_TRACE(clips[i]);
    EXPECT_EQ(preview->name(), clips[i]);
    EXPECT_EQ(preview->transform()->parent()->gameObject(), panel->_previewsGroup.get());
    GameObject* clone = Clone(preview);
    ASSERT_NE(clone, nullptr);
    Vec3 at = clone->transform()->position();
    // Copies stand 100 apart in strip order: the fourth, i = 3, is at -100000 + 300 = -99700.
    // Floats of this size are about 0.008 apart, so the tolerance cannot be much tighter than
    // 0.01.
    EXPECT_NEAR(at.x, -100000 + 100.0f * static_cast<float>(i), 1e-2);
    EXPECT_NEAR(at.y, -100000, 1e-2);
    EXPECT_LT(clone->transform()->localScale().x, 0) << "mirrored";
    Animator* a = clone->GetComponent<Animator>();
    EXPECT_EQ(a->updateMode, AnimatorUpdateMode::UnscaledTime);
    EXPECT_EQ(a->currentStateName(), clips[i]);
    EXPECT_EQ(clone->GetComponent<PoseGhost>(), nullptr);
    // The copy must be opaque although the skeleton it is made from has alpha 0, which the end of
    // this test checks.
    for (SpriteRenderer* r : clone->GetComponentsInChildren<SpriteRenderer>(true)) EXPECT_FLOAT_EQ(r->color.a, 1);
    OrthoCamera* cam = CameraOf(preview);
    ASSERT_NE(cam, nullptr);
    Vec3 c = cam->transform()->position();
    EXPECT_NEAR(c.x, at.x, 1e-2);
    // The camera is 1 away from the copy in depth, well inside clip planes at -10 and 10.
    EXPECT_NEAR(c.z, at.z - 1, 1e-4);
    EXPECT_FLOAT_EQ(cam->orthographicSize, 2);
    EXPECT_FLOAT_EQ(cam->nearClipPlane, -10);
    EXPECT_FLOAT_EQ(cam->farClipPlane, 10);
    ASSERT_NE(cam->targetTexture, nullptr);
    EXPECT_EQ(cam->targetTexture->width(), 512);
    EXPECT_EQ(cam->targetTexture->height(), 512);
    EXPECT_EQ(preview->GetComponentInChildren<RawImage>()->texture, cam->targetTexture) << "the button shows the film";
  }
  // The person's own skeleton is left as it was: invisible.
  EXPECT_NE(h->pose()->GetComponent<PoseGhost>(), nullptr);
  // Making the copies visible must not touch the source: its sprites stay at alpha 0 and its
  // animator stays on game time.
  for (SpriteRenderer* r : h->pose()->GetComponentsInChildren<SpriteRenderer>(true)) EXPECT_FLOAT_EQ(r->color.a, 0);
  EXPECT_EQ(h->animator()->updateMode, AnimatorUpdateMode::Normal);
}

TEST_F(PosePreviewsTest, PreviewsMoveWhileTheGameIsPaused) {
  Human* h = Standing(0);
  Select(h);
  GameObject* wave = nullptr;
  for (const Ref<GameObject>& p : panel->generatedPreviews())
    if (p.get()->name() == "Wave") wave = p.get();
  ASSERT_NE(wave, nullptr) << "the person has a moving pose";
  Time::SetTimeScale(0);
  Transform* forearm = nullptr;
  // Searches the copy and not the person, whose skeleton has the same bone names and whose
  // animator stands still at time scale 0.
  Clone(wave)->ForEachInHierarchy([&](GameObject* g) {
    if (g->name() == "Front Forearm") forearm = g->transform();
  });
  ASSERT_NE(forearm, nullptr);
  // One frame runs first, so the starting angle comes from a pose that is already playing.
  Step();
  float before = forearm->localRotation();
  Steps(15);
  EXPECT_GT(std::fabs(forearm->localRotation() - before), 5) << "the wave goes on with the game's time stopped";
}

TEST_F(PosePreviewsTest, SelectingAnotherPersonReplacesTheStripAndNothingPilesUpOverTwentySelections) {
  Human* a = Standing(-1.5f);
  Human* b = Standing(1.5f);
  // Taken before any selection, so whatever is added later can be put down to the previews, one
  // animator each.
  const size_t animatorsBefore = scene.FindAll<Animator>(true).size();
  Select(a);
  Step();
  const StripCount first = Count();
  EXPECT_GT(first.previews, 0u);
  EXPECT_EQ(first.cameras, first.previews);
  EXPECT_EQ(first.textures, static_cast<int>(first.previews));
  EXPECT_EQ(first.animators, animatorsBefore + first.previews);
  // A copy of the list, since the panel's own list holds the new person's previews after the next
  // selection. Each Ref tests false once its object is destroyed.
  std::vector<Ref<GameObject>> old = panel->generatedPreviews();
  std::vector<Ref<GameObject>> oldClones, oldCameras;
  for (auto& p : old) {
    // Taken while the previews still exist, because the copy and the camera are looked up through
    // them.
    oldClones.emplace_back(Clone(p.get()));
    oldCameras.emplace_back(CameraOf(p.get())->gameObject());
  }
  Select(b);
  Step();
  for (size_t i = 0; i < old.size(); ++i) {
    EXPECT_FALSE(old[i]) << "the old preview is gone";
    EXPECT_FALSE(oldClones[i]) << "and its copy of the skeleton";
    EXPECT_FALSE(oldCameras[i]) << "and its camera";
  }
  for (int i = 0; i < 20; ++i) {
    // Person b is selected already, so starting with a at i = 0 makes every round a real change.
    // The last, i = 19, ends on b, whose totals must equal those first counted for a.
    Select(i % 2 ? b : a);
    Step();
  }
  const StripCount last = Count();
  EXPECT_EQ(last.previews, first.previews);
  EXPECT_EQ(last.stripChildren, first.stripChildren);
  EXPECT_EQ(last.cameras, first.cameras);
  EXPECT_EQ(last.animators, first.animators);
  EXPECT_EQ(last.textures, first.textures);

  // Closing the panel takes the strip; the template stays.
  panelObject->SetActive(false);
  Step();
  const StripCount closed = Count();
  EXPECT_EQ(closed.previews, 0u);
  EXPECT_EQ(closed.cameras, 0u);
  EXPECT_EQ(closed.textures, 0);
  // Back to the number from before the first selection, so no copy outlives the panel.
  EXPECT_EQ(closed.animators, animatorsBefore);
  EXPECT_TRUE(panel->_posePreviewTemplate);
}

TEST_F(PosePreviewsTest, TheCurrentPoseIsLitAndAPressPlaysItsPoseAndLightsOnlyIt) {
  Human* h = Standing(0);
  // The pose is set before the selection, so the strip has to read it from the person when it
  // opens, with no press to tell it.
  h->PlayPose("Sit");
  Step();
  Select(h);
  // Comparing the whole list also fails when a second preview is lit or the template stays lit.
  EXPECT_EQ(Lit(), std::vector<std::string>{"Sit"});
  Click("Hands Up Pose Button");
  EXPECT_EQ(h->currentPoseName(), "Hands Up");
  EXPECT_EQ(Lit(), std::vector<std::string>{"Hands Up"});
  Click("Empty Pose Button");
  EXPECT_EQ(h->currentPoseName(), "Empty");
  EXPECT_EQ(Lit(), std::vector<std::string>{"Empty"}) << "the template's own button is the neutral pose";

  // The template acts on whoever is under control now.
  Human* other = Standing(3);
  // Starting from another pose means that only the press below can bring this person to the
  // neutral one.
  other->PlayPose("Kneel");
  Step();
  Select(other);
  EXPECT_EQ(Lit(), std::vector<std::string>{"Kneel"});
  Click("Empty Pose Button");
  EXPECT_EQ(other->currentPoseName(), "Empty");
  EXPECT_EQ(h->currentPoseName(), "Empty");
}

TEST_F(PosePreviewsTest, CamerasFilmOnlyWhileTheStripShowsAndEachAtLeastEveryThirdFrame) {
  Human* h = Standing(0);
  // The count is read after the selection inside the lambda, since the strip is filled by
  // selecting.
  const int all = [&] {
    Select(h);
    return static_cast<int>(panel->generatedPreviews().size());
  }();
  auto filming = [&] {
    std::vector<bool> on;
    for (auto& p : panel->generatedPreviews()) on.push_back(CameraOf(p.get())->isActiveAndEnabled());
    return on;
  };
  // Over three frames every preview films, and fewer than all of them in any one frame.
  auto eachFilms = [&](const char* when) {
    std::vector<int> filmed(static_cast<size_t>(all), 0);
    for (int f = 0; f < 3; ++f) {
      Step();
      std::vector<bool> on = filming();
      // Needs at least two previews: a single one could not both film and stay below the total.
      // With four, turns of 2, 1 and 1 pass, while 4, 0 and 0 fail here.
      EXPECT_LT(std::count(on.begin(), on.end(), true), all) << when << ": in turns";
      // Adds 1 for each frame in which this preview's camera was on.
      for (size_t i = 0; i < on.size(); ++i) filmed[i] += on[i];
    }
    for (size_t i = 0; i < filmed.size(); ++i) EXPECT_GE(filmed[i], 1) << when << ": preview " << i;
  };
  eachFilms("after selection");
  Click("Use Items Button");
  for (bool on : filming()) EXPECT_FALSE(on) << "item mode hides the strip";
  Click("Back Button");  // pressed, and let go the next frame: the click
  // Checked before the next call steps any further frames, because from then on the cameras must
  // take turns again.
  for (bool on : filming()) EXPECT_TRUE(on) << "the strip shown again: every preview films at once";
  eachFilms("back in base mode");
}

// A preview films its own copy of the skeleton and nothing else, even what wanders into
// its view, so each camera costs what its copy costs, not what the scene costs.
TEST_F(PosePreviewsTest, EachCameraFilmsOnlyItsOwnCopyOfTheSkeleton) {
  Select(Standing(0));
  GameObject* preview = panel->generatedPreviews().at(0).get();
  GameObject* clone = Clone(preview);
  OrthoCamera* cam = CameraOf(preview);
  GameObject* stray = scene.CreateObject("Stray");
  // Placed exactly on the copy, so the camera cannot leave it out by position alone.
  stray->transform()->SetPosition(clone->transform()->position());
  stray->AddComponent<SpriteRenderer>(Sprites::Square());
  std::vector<SpriteRenderer*> filmed = scene.Service<Renderer>().DrawOrder(*cam);
  // An empty list would let the loop below pass without checking anything.
  EXPECT_FALSE(filmed.empty());
  for (SpriteRenderer* r : filmed) {
    bool underClone = false;
    // Climbs from the sprite towards the root and stops at the copy, which itself counts, or at
    // null when the sprite belongs to something else.
    for (const Transform* t = r->transform(); t && !underClone; t = t->parent()) underClone = t == clone->transform();
    EXPECT_TRUE(underClone) << r->name() << " is not part of the copy";
  }
}

TEST_F(PosePreviewsTest, APersonWithoutAVisibleSkeletonGetsAnEmptyStripThatSaysWhy) {
  Human* h = Standing(0);
  h->pose()->SetActive(false);
  Select(h);
  // Shows that the selection itself worked, so the empty strip comes from the hidden skeleton.
  ASSERT_EQ(UnderControl(), h);
  EXPECT_TRUE(panel->generatedPreviews().empty());
  ASSERT_TRUE(panel->_noPosesMessage);
  EXPECT_TRUE(panel->_noPosesMessage.get()->gameObject()->activeInHierarchy());
  h->pose()->SetActive(true);
  Human* other = Standing(3);
  Select(other);
  // The message must go again once a person with a visible skeleton is selected, and the strip
  // must fill.
  EXPECT_FALSE(panel->_noPosesMessage.get()->gameObject()->activeInHierarchy());
  EXPECT_FALSE(panel->generatedPreviews().empty());
}

}  // namespace
