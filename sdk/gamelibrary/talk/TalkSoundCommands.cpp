#include "sdk/gamelibrary/talk/TalkTranslator.h"

namespace VostGameSDK4th::GameLibrary {

std::span<const TalkTranslatorMaker> SoundCommandMakers() { return {}; }

}  // namespace VostGameSDK4th::GameLibrary
