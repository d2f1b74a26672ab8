// The scene's title, its closing quote forgotten.
local title = @"Lanterns
function Title() { return title; }
