#pragma once
// The bar over the two previews of dual output: a caption and an eye button
// for each canvas.

#include <QFrame>

class QLabel;
class QPushButton;

class VTODualOutputTitle : public QFrame {
	Q_OBJECT
public:
	explicit VTODualOutputTitle(QWidget *parent = nullptr);

	void showHorizontalDisplay(bool visible);
	void showVerticalDisplay(bool visible);
	QPushButton *horizontalEye() const { return horizontalButton; }
	QPushButton *verticalEye() const { return verticalButton; }

public slots:
	void initPlatformIcon();

private:
	QPushButton *horizontalButton = nullptr;
	QPushButton *verticalButton = nullptr;
};
