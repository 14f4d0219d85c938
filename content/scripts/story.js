// The story played before the first game: the disclaimer's title and signature (its body is read from
// texts/disclaimer.txt and texts/disclaimer_ru.txt), and the cut scene's clean-up at the story's end.

// Plain hyphens: the fonts draw code page 1251, and a dash outside it would show as three wrong letters.
_story_screen_set_disclaimer_texts(["Before the story", "Прежде чем начать"],
                                   ["- the makers of Zelt", "- создатели Zelt"]);

// Called once the story has ended and its scenes are cleared; the cut scene keeps nothing to clean up yet.
game.cleanStory3 = function() {};
