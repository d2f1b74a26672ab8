// The menus' own music on the application's music channel, started again where a menu scene
// silenced it.
#pragma once

namespace Velmora {
class CApp;
}

// "bgm\M01.ogg" looping from the start, faded in over 500 ms at the music volume x 500 / 100.
void StartMenuMusic(Velmora::CApp& app);
