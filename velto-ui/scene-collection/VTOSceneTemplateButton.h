#pragma once
// The side view's scene-template tile: a picture, a title and a guide.

#include <QPushButton>

class QLabel;

class VTOSceneTemplateButton : public QPushButton {
public:
	explicit VTOSceneTemplateButton(QWidget *parent = nullptr);

private:
	QLabel *imageLabel;
	QLabel *textLabel;
	QLabel *descLabel;
};
