#include "source-tree.hpp"

SourceTree::SourceTree(QWidget *parent) : QListView(parent) {}

SourceTree::~SourceTree() = default;
