/*
 * Reads one configuration number for menu code that may lack an application object.
 */
#include "game/widget/MenuApp.h"

int GetMenuConfigInt(IMenuApp* app, int index, int fallback) {
  return app ? app->GetConfigData().ConfigData[index] : fallback;
}
