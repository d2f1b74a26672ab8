#include "sdk/gamelibrary/talk/TalkTranslator.h"

namespace VostGameSDK4th::GameLibrary {

std::span<const TalkTranslatorMaker> ImageCommandMakers() { return {}; }

}  // namespace VostGameSDK4th::GameLibrary
