#pragma once
// The main window's form and the collection code name the scene list by this
// header; the list itself lives with the other scene views.

#include "scene/VTOSceneListView.h"
