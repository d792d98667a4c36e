#include "scene-list-view.hpp"

VTOSceneListView::VTOSceneListView(QWidget *parent) : QFrame(parent) {}

VTOSceneListView::~VTOSceneListView() = default;
