#pragma once
// The thumbnail chooser of the live-information dialogs: the current picture
// with rounded corners (a camera icon when there is none) and, under the
// mouse, a mask to take a photo, pick a file or clear. A new picture is
// cropped to the image size, saved as a PNG file of its own and announced
// with imageSelected.

#include <QLabel>
#include <QPixmap>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

namespace Ui {
class VTOSelectImageButton;
}

class VTOSelectImageButton : public QLabel {
	Q_OBJECT
	// The interface language, for per-language margins in the style sheet.
	Q_PROPERTY(QString lang READ language)

public:
	explicit VTOSelectImageButton(QWidget *parent = nullptr);
	~VTOSelectImageButton() override;

	QString getImagePath() const { return m_imagePath; }
	// An empty path or a missing file shows the camera icon.
	void setImagePath(const QString &path);
	// The crop size and the smallest picture accepted; 440 x 245 by default.
	void setImageSize(const QSize &size);
	QSize imageSize() const { return m_imageSize; }
	// Draws a picture without changing the path; an invalid size means the
	// chooser's own.
	void updateImage(const QPixmap &picture, const QSize &targetSize = QSize());
	QPixmap picture() const { return m_picture; }
	void setTipText(const QString &text);
	// While disabled the mask is not offered.
	void setButtonEnabled(bool enabled);
	void setIgnoreMinimumSize(bool ignore) { m_ignoreMinimumSize = ignore; }
	void setDeleteButtonEnabled(bool enabled) { m_deleteButtonEnabled = enabled; }

	QString language() const;

	// Where the chosen pictures are saved, each in a new file: "cropedImages"
	// in the user's runtime (else cache) folder, 0700. Empty when it cannot
	// be made safely. The files are removed at application exit; a chooser
	// removes the one it made when it replaces or clears it on screen.
	static QString temporaryFolder();

	// Tests: what answers the file dialog (start folder and filter in, the
	// chosen file out). An empty function restores the dialog.
	using FileDialog = std::function<QString(QWidget *parent, const QString &caption, const QString &folder,
						 const QString &filter)>;
	static void setFileDialogForTesting(FileDialog dialog);

signals:
	void takeButtonClicked();
	void selectButtonClicked();
	void deleteButtonClicked();
	void imageSelected(const QString &imageFilePath);

private slots:
	void on_takeButton_clicked();
	void on_selectButton_clicked();
	void on_deleteButton_clicked();

protected:
	bool event(QEvent *event) override;
	void resizeEvent(QResizeEvent *event) override;

private:
	void setButtonsVisible(bool show);
	void hoverEnter();
	void hoverLeave();
	void updateTipVisible();
	// Saves, shows and announces a cropped picture.
	void acceptCropped(const QPixmap &cropped);

	std::unique_ptr<Ui::VTOSelectImageButton> ui;
	QLabel *m_icon = nullptr;
	QLabel *m_tip = nullptr;
	QString m_imagePath;
	// The last file this chooser made.
	QString m_ownFile;
	QSize m_imageSize{440, 245};
	QPixmap m_picture;
	bool m_hovered = false;
	bool m_ignoreMinimumSize = false;
	bool m_hasTip = false;
	bool m_deleteButtonEnabled = false;
};
