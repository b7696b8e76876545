#pragma once
// The one test every resource name passes before it is joined to the data folder and
// read: picture, sound, mask and tile-image names, map files, icon lines, "\img[" names
// and the image names a save file brings back. Such names come from games and save
// files nobody here made, so none may reach a file outside the game folder.

#include <string_view>

// True when the data folder followed by `name` stays inside the game folder: no drive,
// no NUL and no ".." that climbs out of the game folder ("\" counts as "/"). A ".."
// that stays inside is kept, as games use it, and so is a leading separator: joined to
// the data folder ("Data//Picture/x.png") it names a file inside it.
bool IsGameResourceName(std::string_view name);
