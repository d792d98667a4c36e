#pragma once
// The scene list of the scenes dock: a framed container whose rows are views
// of their own. Rows, thumbnails and transitions come with its own work.

#include <QFrame>

class VTOSceneListView : public QFrame {
	Q_OBJECT

public:
	explicit VTOSceneListView(QWidget *parent = nullptr);
	~VTOSceneListView() override;
};
