#include "app/demo.h"

void Demo::buildSceneObjects() {}
void Demo::buildActor() {}
void Demo::configure() {}
void Demo::load() {}
void Demo::preEventStep(bool) {}
void Demo::postEventStep() {}
void Demo::destroyActor() {}
void Demo::destroySceneObjects() {}
