// The names of the Retro game that others look up at run time: its scene, the scene objects its
// pools copy (each also a template that content registers), the messages a launched ship is set
// up with and the buttons send, the tags its contacts are told apart by, the fire button's two
// pictures and the sorting layer of its weapons' effects. A test checks that the catalogue has
// every scene and template listed at the end.
#pragma once

#include <array>

namespace retro::names {

// Scenes.
inline constexpr const char* RetroGame = "RetroGame";

// Templates. Each boat kind is a scene object "<kind>Template" whose copies are named "<kind>0" ...
// "<kind>5", in the order of the fleet's kinds.
inline constexpr std::array<const char*, 8> ships{"RetroPTBoat",  "RetroFrigate", "RetroDestroyer",
                                                  "RetroBattleShip", "RetroCarrier", "RetroSub",
                                                  "RetroMedusaBlue", "RetroMedusaRed"};
inline constexpr const char* RetroPTBoatTemplate = "RetroPTBoatTemplate";
inline constexpr const char* RetroFrigateTemplate = "RetroFrigateTemplate";
inline constexpr const char* RetroDestroyerTemplate = "RetroDestroyerTemplate";
inline constexpr const char* RetroBattleShipTemplate = "RetroBattleShipTemplate";
inline constexpr const char* RetroCarrierTemplate = "RetroCarrierTemplate";
inline constexpr const char* RetroSubTemplate = "RetroSubTemplate";
inline constexpr const char* RetroMedusaBlueTemplate = "RetroMedusaBlueTemplate";
inline constexpr const char* RetroMedusaRedTemplate = "RetroMedusaRedTemplate";
inline constexpr std::array<const char*, 8> ship_templates{
    RetroPTBoatTemplate,  RetroFrigateTemplate, RetroDestroyerTemplate,  RetroBattleShipTemplate,
    RetroCarrierTemplate, RetroSubTemplate,     RetroMedusaBlueTemplate, RetroMedusaRedTemplate};
// The charge the pool copies, named "Charge0" ... "Charge19".
inline constexpr const char* ChargeTemplate = "ChargeTemplate";
inline constexpr const char* Charge = "Charge";
// The three explosions, in the order of RetroEffects::EffectTypes.
inline constexpr const char* RetroMineExplosion = "RetroMineExplosion";
inline constexpr const char* RetroSubHitExplosion = "RetroSubHitExplosion";
inline constexpr const char* RetroShipHitExplosion = "RetroShipHitExplosion";
inline constexpr std::array<const char*, 3> effects{RetroMineExplosion, RetroSubHitExplosion, RetroShipHitExplosion};

// Messages. A launched ship's set-up, in the order the controller sends it.
inline constexpr const char* SetLane = "SetLane";
inline constexpr const char* SetBarrageChance = "SetBarrageChance";
inline constexpr const char* SetNumBarrages = "SetNumBarrages";
inline constexpr const char* SetMaxInABarrage = "SetMaxInABarrage";
// The on-screen buttons, held down to steer and fire.
inline constexpr const char* OnLeftPressed = "OnLeftPressed";
inline constexpr const char* OnLeftReleased = "OnLeftReleased";
inline constexpr const char* OnRightPressed = "OnRightPressed";
inline constexpr const char* OnRightReleased = "OnRightReleased";
inline constexpr const char* OnFirePressed = "OnFirePressed";
inline constexpr const char* OnFireReleased = "OnFireReleased";
// What a colliding particle effect tells the objects its sparks meet.
inline constexpr const char* OnParticleCollision = "OnParticleCollision";

// Tags; the enemy weapons' tag is also the sorting layer their explosions draw in.
inline constexpr const char* RetroFriendly = "RetroFriendly";
inline constexpr const char* RetroTorpedo = "RetroTorpedo";
inline constexpr const char* RetroEnemyWeapon = "RetroEnemyWeapon";

// The fire button's pictures: a tube ready, or none.
inline constexpr const char* ButtonFireOn = "ButtonFireOn";
inline constexpr const char* ButtonFireOff = "ButtonFireOff";

inline constexpr std::array scenes{RetroGame};
inline constexpr std::array templates{RetroPTBoatTemplate,     RetroFrigateTemplate,    RetroDestroyerTemplate,
                                      RetroBattleShipTemplate, RetroCarrierTemplate,    RetroSubTemplate,
                                      RetroMedusaBlueTemplate, RetroMedusaRedTemplate,  ChargeTemplate,
                                      RetroMineExplosion,      RetroSubHitExplosion,    RetroShipHitExplosion};

}  // namespace retro::names
