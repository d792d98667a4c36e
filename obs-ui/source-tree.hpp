#pragma once
// The source list of the sources dock. Its model, rows and drag handling
// come with its own work.

#include <QListView>

class SourceTree : public QListView {
	Q_OBJECT

public:
	explicit SourceTree(QWidget *parent = nullptr);
	~SourceTree() override;
};
