#pragma once
// The game's physics layers. The engine names only its own layers
// (engine/physics/layers.h); these numbers are the game's, kept as they always
// were so scenes and masks built before read the same.
//
//   8  "Ground"    streets, roofs, ledges: what the character stands on
//   9  "Player"    the player's character
//   10 "Bot"       bots
//   11 "Obstacle"  buildings (what the camera and the bots look past)
//   12 "Trigger"   trigger volumes
//   13 "Prop"      thin scenery (lamp posts, benches, tree trunks): solid to
//                  movers, left out of the casts that should look past it
//   14 "CameraBlock" trigger shapes that only the orbit camera stays in front
//                  of (a leaderboard's face): movers pass through them
namespace game::Layers {

constexpr int Ground = 8, Player = 9, Bot = 10, Obstacle = 11, Trigger = 12, Prop = 13, CameraBlock = 14;

// Gives the layers above their names in the engine's registry (for
// sky::GetMask and sky::Layers::NameToLayer); harmless to call again.
void RegisterNames();

}  // namespace game::Layers
