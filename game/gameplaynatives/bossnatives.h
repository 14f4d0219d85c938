#pragma once

class GameplayProcess;

namespace jsglue
{
class Callable;
}

/// Builders of the gameplay natives for the bosses and the second boss's background node. Each makes the callable
/// of one native bound to the gameplay process.
namespace game::gameplaynatives
{

::jsglue::Callable* getBossHps(GameplayProcess* process);
::jsglue::Callable* startFillingBossList(GameplayProcess* process);
::jsglue::Callable* spawnBoss(GameplayProcess* process);
/// The natives that address a boss by its index in the boss list: an index at or past the number of bosses is the
/// script error "Boss index {0} is out of range", and nothing is done.
::jsglue::Callable* setBossLife(GameplayProcess* process);
::jsglue::Callable* setBossMaxLife(GameplayProcess* process);
::jsglue::Callable* setBossOnDeathCallback(GameplayProcess* process);
::jsglue::Callable* forceBossAction(GameplayProcess* process);
::jsglue::Callable* initBossFromSprites(GameplayProcess* process);
::jsglue::Callable* setBossIndexedAnimProp(GameplayProcess* process);
::jsglue::Callable* setBossIndexedSpriteProp(GameplayProcess* process);
::jsglue::Callable* setBossIndexedPhysBodyProp(GameplayProcess* process);
::jsglue::Callable* cancelAndExecuteBossActionNow(GameplayProcess* process);

::jsglue::Callable* addVesk2BossBKNodeToScene(GameplayProcess* process);
::jsglue::Callable* vesk2BossBKNodeGround(GameplayProcess* process);
::jsglue::Callable* vesk2BossBKNodePyramid(GameplayProcess* process);
::jsglue::Callable* vesk2BossBKGetLightningSprites(GameplayProcess* process);
::jsglue::Callable* vesk2BossBKNodeReset(GameplayProcess* process);
::jsglue::Callable* vesk2BossBKTransitionToColor(GameplayProcess* process);
::jsglue::Callable* vesk2BossBKSetColorImmediately(GameplayProcess* process);
::jsglue::Callable* vesk2BossBKSetSkyNode(GameplayProcess* process);
::jsglue::Callable* vesk2BossBKSetSkyCirculation(GameplayProcess* process);
::jsglue::Callable* vesk2BossBKSetMovingHieroglyphs(GameplayProcess* process);
::jsglue::Callable* vesk2BossBKSetTransitionTime(GameplayProcess* process);

} // namespace game::gameplaynatives
