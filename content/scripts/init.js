// Class-wide settings of the player, set before the rest of the script API exists. The player sprite is 64 x 96.
// A box is (left, top, right, bottom) inside the sprite, measured from its left edge and down from its top edge.
game.player.Player.setPlayerBoundingBoxOffsets(
    new lyr.Rect2D(16, 8, 48, 96),   // standing (story screens)
    new lyr.Rect2D(14, 8, 50, 96),   // turning
    new lyr.Rect2D(12, 8, 52, 96));  // walking; also what keeps the player inside the walls
game.player.Player.setGameplayBoundingBoxOffset(new lyr.Rect2D(16, 8, 48, 96));
// Striking body: radius 30, centre 80 above the sprite's bottom, so that a falling ball meets it above the head.
// Hurt body: radius 24, centre 40 above the bottom, under the striking body.
game.player.Player.setGameplayBodyProperties(30, 80, 24, 40);
