#pragma once
// The strip of the main frame with one capsule per channel of the store.

#include <QFrame>

// TODO(VTOChannelsArea): the capsule rows, the default-platform list, scrolling, folding and the loading cover.
class VTOChannelsArea : public QFrame {
	Q_OBJECT
public:
	explicit VTOChannelsArea(QWidget *parent = nullptr);
	~VTOChannelsArea() override;

signals:
	void sigNextInitialize();
};
