// Class-wide settings of the player, set before the rest of the script API exists. Tavri's frames are 64 x 96.
// A box is (left, top, right, bottom) inside the sprite, measured from its left edge and down from its top edge.
game.player.Player.setPlayerBoundingBoxOffsets(
    new lyr.Rect2D(16, 0, 48, 96),   // standing (story screens)
    new lyr.Rect2D(16, 0, 48, 96),   // turning
    new lyr.Rect2D(16, 0, 48, 96));  // walking; also what keeps the player inside the walls
game.player.Player.setGameplayBoundingBoxOffset(new lyr.Rect2D(16, 0, 48, 96));
// Striking body: radius 40, centre 64 above the sprite's bottom, so that a falling ball meets it first.
// Hurt body: radius 22, centre 34 above the bottom, under the striking body.
game.player.Player.setGameplayBodyProperties(40, 64, 22, 34);
