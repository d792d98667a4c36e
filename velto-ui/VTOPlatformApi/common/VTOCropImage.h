#pragma once
// The modal crop dialog: the picture behind a fixed crop frame, dragged with
// the mouse and zoomed with a slider and two buttons. Its result is the
// flag of the button that ended it.

#include <libwidgetkit/VTODialogView.h>

#include <QPixmap>
#include <QPoint>
#include <QSize>
#include <QString>

#include <memory>

namespace Ui {
class VTOCropImage;
}

class QFrame;
class QLabel;

class VTOCropImage : public VTODialogView {
	Q_OBJECT

public:
	// One value is both the button's flag and the dialog's result; closing
	// the dialog otherwise gives 0.
	enum Button { Ok = 0x1000, Cancel = 0x2000, Back = 0x4000 };

	VTOCropImage(const QPixmap &picture, const QSize &cropSize, QWidget *parent = nullptr);
	VTOCropImage(const QString &picturePath, const QSize &cropSize, QWidget *parent = nullptr);
	~VTOCropImage() override;

	// Shows the buttons whose flags are set.
	void setButtons(int flags);
	// The result, set when OK is pressed.
	QPixmap croppedImage() const { return m_cropped; }
	double minimumScale() const { return m_minScale; }
	double maximumScale() const { return m_maxScale; }

	// Runs the dialog; with the result Ok, cropped receives the picture.
	static int cropImage(QPixmap &cropped, const QPixmap &picture, const QSize &cropSize, int buttons,
			     QWidget *parent = nullptr);
	static int cropImage(QPixmap &cropped, const QString &picturePath, const QSize &cropSize, int buttons,
			     QWidget *parent = nullptr);

private slots:
	void on_slider_valueChanged(int value);
	void on_smallButton_clicked();
	void on_largeButton_clicked();
	void on_backButton_clicked();
	void on_okButton_clicked();
	void on_cancelButton_clicked();

protected:
	bool eventFilter(QObject *watched, QEvent *event) override;

private:
	void placePicture();
	bool dragEvent(QEvent *event);

	std::unique_ptr<Ui::VTOCropImage> ui;
	QSize m_cropSize;
	QPixmap m_picture;
	QPixmap m_cropped;
	QLabel *m_imageLabel = nullptr;
	QFrame *m_cropFrame = nullptr;
	QPoint m_lastMousePos;
	double m_minScale = 0.01;
	double m_maxScale = 3.0;
	bool m_dragging = false;
};
