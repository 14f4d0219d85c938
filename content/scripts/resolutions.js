// The screens and levels are laid out for 800 x 600; the game starts at that size until config.json says more.
setDefaultResolution(800, 600);
setActualResolution(800, 600);
