#pragma once
// The row of default services the channels strip shows while no channel exists.

#include <QFrame>

// TODO(DefaultPlatformsAddList): one button per default service, each starting its add.
class DefaultPlatformsAddList : public QFrame {
	Q_OBJECT
public:
	explicit DefaultPlatformsAddList(QWidget *parent = nullptr);
	~DefaultPlatformsAddList() override;

public slots:
	void runBtnCMD();
};
