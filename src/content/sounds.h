// The game's sound wiring, in one place: the scene's sound player with its two background
// tracks, and which impact clips each kind of thing plays.
#pragma once

namespace ry {
class GameObject;
class Scene;
}  // namespace ry

namespace content {

// What a thing is made of, for the sound it makes when it hits something.
enum class ImpactSound { Flesh, Wood, HollowBarrel, RubberBall, Metal };

// The "Audio" object: the sound player (effects under its "Sounds" child) and the
// "Background Music" playlist of two tracks on the ambient mixer.
void AddAudio(ry::Scene& scene);

// Makes `go` sound on impact with the clips of `kind`.
void AddImpactSounds(ry::GameObject* go, ImpactSound kind);
// Every body part of a person template thuds as flesh.
void AddBodyPartImpactSounds(ry::GameObject* personTemplate);

}  // namespace content
